// Client dataset filters: a refused filter changes nothing (filter, switch, rows, cursor); an
// accepted one shows a subset of the rows in order; locate always honours its keys.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kadrix/platform/client_dataset.h"

using namespace kadrix::platform;

namespace {

DataPacket patients() {
    DataPacket p;
    p.columns = {{"PatName", FieldType::Text},
                 {"PatNameSpell", FieldType::Text},
                 {"HospNo", FieldType::Text},
                 {"ApplyNo", FieldType::Integer},
                 {"Weight", FieldType::Double}};
    p.rows = {{Variant("张三"), Variant("zhangsan"), Variant("H-17"), Variant(101), Variant(60.5)},
              {Variant("赵四"), Variant("ZhaoSi"), Variant("/*--"), Variant(102), Variant::null()},
              {Variant("李五"), Variant("liwu"), Variant("X-01"), Variant(103), Variant(71.0)},
              {Variant("O'Brien"), Variant("obrien"), Variant::null(), Variant(104), Variant(0.0)}};
    return p;
}

std::vector<int32_t> applyNos(ClientDataset& ds) {
    std::vector<int32_t> out;
    for (ds.first(); !ds.eof(); ds.next()) out.push_back(ds.field("ApplyNo").asInteger());
    return out;
}

void check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ClientDataset& ds = *[] {
        auto* made = new ClientDataset;
        check(made->load(patients()).ok());
        return made;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(ds.setFiltered(false).ok());
    check(ds.setFilter("ApplyNo <> 102").ok());
    check(ds.setFiltered(true).ok());
    ds.next();
    const std::vector<int32_t> before = applyNos(ds);
    ds.first();
    ds.next();

    if (!ds.setFilter(text)) {
        check(ds.filter() == "ApplyNo <> 102" && ds.filtered());
        check(ds.field("ApplyNo").asInteger() == 103);
        check(applyNos(ds) == before);
    } else {
        ds.setFiltered(false);
        const std::vector<int32_t> all = applyNos(ds);
        check(ds.setFiltered(true).ok());
        const std::vector<int32_t> seen = applyNos(ds);
        // A subset of the rows, in their order.
        size_t at = 0;
        for (int32_t no : seen) {
            while (at < all.size() && all[at] != no) ++at;
            check(at < all.size());
        }
    }
    // Locate lands only on a row with the keys' values, and only on a row the filter shows.
    const std::vector<int32_t> seen = applyNos(ds);
    for (int32_t no : {101, 102, 103, 104}) {
        const bool shown = std::find(seen.begin(), seen.end(), no) != seen.end();
        const bool found = ds.locate({{"ApplyNo", Variant(no)}});
        check(found == shown);
        if (found)
            check(ds.field("ApplyNo").asInteger() == no);
    }
    return 0;
}
