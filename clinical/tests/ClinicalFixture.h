// The site of SiteFixture.h with the module's window: every test ends with the window freed.
#pragma once

#include "SiteFixture.h"
#include "host/ModuleLifecycle.h"
#include "kadrix/clinical.h"
#include "ui/KadrixUnit.h"

namespace kadrix::testing {

class ClinicalTest : public SiteTest {
  protected:
    void TearDown() override {
        while (clinical::frmKadrix) FreeKadrix();
        clinical::CreateCount = 0;
        SiteTest::TearDown();
    }

    std::string tempPath() {
        KxWideString result = nullptr;
        GetTempPath(&result);
        const std::string path = *platform::wideToUtf8(result);
        kx_wstr_free(result);
        return path;
    }
};

}  // namespace kadrix::testing
