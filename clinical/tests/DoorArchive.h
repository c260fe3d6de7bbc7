// The reference archive server behind a door: it records every store request and can answer
// stores or queries with results of the test's own instead of the archive's.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "kadrix/platform/automation.h"
#include "services/HostServices.h"

namespace kadrix::testing {

class DoorArchive : public platform::DispatchObject {
  public:
    using Variant = platform::Variant;
    using VariantArray = platform::VariantArray;

    explicit DoorArchive(clinical::ArchiveServer real)
        : DispatchObject("Ferrolink.Door"), real_(real) {
        method("StoreImage", 3, [this](Arguments& a) {
            ++stores;
            VariantArray description = a[1].array();
            requests.push_back(description);
            std::optional<int> answer;
            if (!storeAnswers.empty()) {
                answer = storeAnswers.front();
                storeAnswers.pop_front();
            }
            int status = 0;
            if (answer) {
                status = *answer;
                if (beforeAnswer)
                    beforeAnswer();
            } else {
                status = real_.storeImage(description);
                if (status == 0)
                    a.setOut(1, Variant(std::move(description)));
            }
            a.setOut(2, Variant(status));
            return Variant();
        });
        method("DeleteImage", 3, [this](Arguments& a) {
            a.setOut(2, Variant(real_.deleteImage(a[1].toInt())));
            return Variant();
        });
        method("QueryImages", 4, [this](Arguments& a) {
            Variant description = a[2];
            int status = 0;
            if (queryAnswer)
                description = *queryAnswer;
            else
                status = real_.queryImages(a[0].toInt(), a[1].toInt(), description);
            a.setOut(2, description);
            a.setOut(3, Variant(status));
            return Variant();
        });
    }

    int stores = 0;
    std::vector<VariantArray> requests;  // every store's request, as it came
    // Per store in order: a status to answer instead of storing, or none to store for real.
    std::deque<std::optional<int>> storeAnswers;
    std::function<void()> beforeAnswer;  // runs before a status of the test's own is answered
    std::optional<Variant> queryAnswer;

  private:
    clinical::ArchiveServer real_;
};

}  // namespace kadrix::testing
