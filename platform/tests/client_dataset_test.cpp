/*
 * Checks data packets, which carry typed columns and rows of Variants and encode to bytes, and the
 * client dataset that loads them. The dataset is read through a cursor (first, next, eof), and
 * fields are looked up by name without regard to case. A filter text, applied while filtering is
 * on, narrows both the cursor and the record count. Filter texts must be one expression over known
 * columns, and a refused text leaves filter, filtering flag and cursor as they were. Locate moves
 * the cursor to the first visible row matching every given column value.
 */
#include "kadrix/platform/client_dataset.h"

#include <gtest/gtest.h>

#include "hostile_fixtures.h"
#include "kadrix/platform/date_time.h"

using namespace kadrix::platform;

namespace {

// Four rows whose iType values run 1, 2, 3, 2, so iType=2 selects serials 2 and 4. Row 3 has no
// MeasureValue or EditTime, and row 4 has no Memo.
DataPacket measurements() {
    DataPacket p;
    p.columns = {{"SERIALNO", FieldType::Integer},    {"ImageId", FieldType::Integer},
                 {"MeasureValue", FieldType::Double}, {"iType", FieldType::Integer},
                 {"Memo", FieldType::Text},           {"EditTime", FieldType::DateTime}};
    const double when = encodeDateTime({2008, 3, 5, 9, 30});
    p.rows = {
        {Variant(1), Variant(77), Variant(10.0), Variant(1), Variant("标尺"),
         Variant::dateTime(when)},
        {Variant(2), Variant(77), Variant(3.25), Variant(2), Variant("it's 3.25"),
         Variant::dateTime(when)},
        {Variant(3), Variant(77), Variant::null(), Variant(3), Variant("note"), Variant::null()},
        {Variant(4), Variant(77), Variant(7.5), Variant(2), Variant::null(),
         Variant::dateTime(when)},
    };
    return p;
}

// Spellings and tech numbers differ in case from row to row, so the prefix filters show that case
// is ignored.
DataPacket patients() {
    DataPacket p;
    p.columns = {{"姓名", FieldType::Text},
                 {"PatNameSpell", FieldType::Text},
                 {"TechNo", FieldType::Text},
                 {"HospNo", FieldType::Text},
                 {"ApplyNo", FieldType::Integer}};
    p.rows = {
        {Variant("张三"), Variant("zhangsan"), Variant("CT001"), Variant("H-17"), Variant(101)},
        {Variant("赵四"), Variant("ZhaoSi"), Variant("ct002"), Variant("H-18"), Variant(102)},
        {Variant("李五"), Variant("liwu"), Variant("MR003"), Variant("X-01"), Variant(103)}};
    return p;
}

// Walks from the first visible row to eof, so the cursor is left past the last row.
std::vector<int32_t> column(ClientDataset& ds, const char* name) {
    std::vector<int32_t> values;
    for (ds.first(); !ds.eof(); ds.next()) values.push_back(ds.field(name).asInteger());
    return values;
}

}  // namespace

TEST(DataPacket, RoundTripKeepsEveryTypeNullsAndChineseText) {
    DataPacket p = measurements();
    // Adds a Boolean column, null on even rows and true on odd ones, so both a Boolean null and a
    // true value must round-trip.
    p.columns.push_back({"Done", FieldType::Boolean});
    for (size_t i = 0; i < p.rows.size(); ++i)
        p.rows[i].push_back(i % 2 ? Variant(true) : Variant::null());
    auto bytes = p.encode();
    ASSERT_TRUE(bytes.ok()) << bytes.message();
    auto back = DataPacket::decode(*bytes);
    ASSERT_TRUE(back.ok()) << back.message();
    EXPECT_EQ(back->columns, p.columns);
    ASSERT_EQ(back->rows.size(), p.rows.size());
    for (size_t r = 0; r < p.rows.size(); ++r)
        for (size_t c = 0; c < p.columns.size(); ++c)
            EXPECT_EQ(back->rows[r][c], p.rows[r][c])
                << "row " << r << " column " << p.columns[c].name;
    EXPECT_EQ(back->rows[0][4].toText(), "标尺");
    EXPECT_TRUE(back->rows[2][2].isNull());
}

// Every damaged input must fail with "damaged data packet"; the extra-byte case shows decoding
// must use up the input exactly.
TEST(DataPacket, DamagedPacketsAreRefused) {
    const std::string good = *measurements().encode();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"one byte flipped",
         [&] {
             std::string b = good;
             // XOR with 0x20 flips one bit of the middle byte.
             b[b.size() / 2] ^= 0x20;
             return b;
         }()},
        {"not a packet", std::string("SELECT * FROM RIS_List") + std::string(20, ' ')},
        {"extra byte", good + "x"},
    };
    for (const Case& c : cases) {
        auto decoded = DataPacket::decode(c.bytes);
        EXPECT_FALSE(decoded.ok()) << c.what;
        EXPECT_NE(decoded.message().find("damaged data packet"), std::string::npos) << c.what;
    }
    // Encoding also refuses a row one value short, text in an Integer column, and bytes that
    // aren't UTF-8 in a Text column.
    DataPacket wrongWidth = measurements();
    wrongWidth.rows[1].pop_back();
    EXPECT_FALSE(wrongWidth.encode().ok());
    DataPacket badValue = measurements();
    badValue.rows[0][0] = Variant("not a number");
    EXPECT_FALSE(badValue.encode().ok());
    DataPacket notText = measurements();
    notText.rows[0][4] = Variant(std::string("\xFF\xFE"));
    EXPECT_FALSE(notText.encode().ok()) << "what could not be decoded is not encoded";
}

TEST(ClientDataset, ReadsColumnsByNameWithConversions) {
    ClientDataset ds;
    EXPECT_FALSE(ds.active());
    EXPECT_TRUE(ds.isEmpty());
    // Here load takes the packet as a Variant; other tests pass a DataPacket or raw bytes.
    ASSERT_TRUE(ds.load(*measurements().toVariant()).ok());
    EXPECT_TRUE(ds.active());
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.field("serialno").asInteger(), 1);
    EXPECT_EQ(ds.field("MEMO").asString(), "标尺");
    EXPECT_DOUBLE_EQ(ds.field("measurevalue").asFloat(), 10.0);
    EXPECT_EQ(formatYmd(ds.field("EditTime").asDateTime()), "20080305");
    EXPECT_EQ(ds.field("ImageId").asString(), "77");
    EXPECT_THROW(ds.field("NoSuchColumn"), VariantError);
    EXPECT_THROW(ds.field("Memo").asInteger(), VariantError) << "text that is no number";
    // Two steps reach row 3, whose MeasureValue is null and reads as an empty string.
    ds.next();
    ds.next();
    EXPECT_TRUE(ds.field("MeasureValue").isNull());
    EXPECT_EQ(ds.field("MeasureValue").asString(), "");
    ds.next();
    ds.next();
    EXPECT_TRUE(ds.eof());
    // Past the last row, field throws rather than answering null.
    EXPECT_THROW(ds.field("Memo"), VariantError);

    // A failed load leaves the dataset inactive, even after an earlier good load.
    EXPECT_FALSE(ds.load(Variant()).ok()) << "nothing fetched is no packet";
    EXPECT_FALSE(ds.active());
}

TEST(ClientDataset, MeasurementFiltersSelectTheirRows) {
    ClientDataset ds;
    ASSERT_TRUE(ds.load(measurements()).ok());
    struct Case {
        const char* filter;
        std::vector<int32_t> serials;
    } cases[] = {
        {"  iType=3", {3}},    {" iType=1", {1}},      {" iType=2", {2, 4}}, {" iType = 1", {1}},
        {" iType =2", {2, 4}}, {" 1=1", {1, 2, 3, 4}}, {"", {1, 2, 3, 4}},
    };
    // Each filter is set while filtering is on, so column sees only matching rows. Spaces around
    // '=' or in front don't matter, and an empty text keeps all rows.
    for (const Case& c : cases) {
        ASSERT_TRUE(ds.setFilter(c.filter).ok()) << c.filter;
        ds.setFiltered(true);
        EXPECT_EQ(column(ds, "SERIALNO"), c.serials) << "'" << c.filter << "'";
    }
    // With filtering still on, a filter matching nothing empties the view; turning filtering off
    // restores all 4 records.
    ASSERT_TRUE(ds.setFilter("iType=9").ok());
    EXPECT_TRUE(ds.isEmpty());
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 4);
}

TEST(ClientDataset, PatientSearchFiltersMatchPrefixesWithoutRegardToCase) {
    ClientDataset ds;
    ASSERT_TRUE(ds.load(patients()).ok());
    ds.setFiltered(true);
    struct Case {
        std::string filter;
        std::vector<int32_t> applyNos;
    } cases[] = {
        {"Upper(PatNameSpell) like Upper('zh%')", {101, 102}},
        {"Upper(PatNameSpell) like Upper('ZHAO%')", {102}},
        {"Upper(TechNo) like Upper('ct%')", {101, 102}},
        {"Upper(HospNo) like Upper('h-1%')", {101, 102}},
        {"Upper(HospNo) like Upper('x%')", {103}},
        {"Upper(PatNameSpell) like Upper('o''brien%')", {}},
    };
    // 'o''brien%' holds a doubled quote, read as one quote inside the literal, so the text is
    // accepted and matches nobody.
    for (const Case& c : cases) {
        ASSERT_TRUE(ds.setFilter(c.filter).ok()) << c.filter;
        EXPECT_EQ(column(ds, "ApplyNo"), c.applyNos) << c.filter;
    }
    // column left the cursor at eof; switching filtering off puts it back on the first row, so the
    // name can be read.
    ds.setFiltered(false);
    EXPECT_EQ(ds.field("姓名").asString(), "张三");
}

TEST(ClientDataset, FiltersThatAreNotOneExpressionAreRefused) {
    ClientDataset ds;
    ASSERT_TRUE(ds.load(patients()).ok());
    // Every refused text below must leave this filter in place.
    ASSERT_TRUE(ds.setFilter("ApplyNo=101").ok());
    const char* attacks[] = {
        "1=1; DROP TABLE data",
        "1=1) UNION SELECT 1 FROM sqlite_master --",
        "ApplyNo in (select ApplyNo from data)",
        "NoSuchColumn = 1",
        "load_extension('x')",
        "Upper(PatNameSpell) like Upper('zh%'",
        "1=1) ; ATTACH DATABASE '/tmp/x' AS y; --",
        "1) GROUP BY (1",
        "1) ORDER BY (ApplyNo",
        "ApplyNo = ?",
        "ApplyNo = :no",
        "ApplyNo=101 -- note",
        "ApplyNo=101 /* note */",
        "PatNameSpell = 'zhangsan",
    };
    for (const char* attack : attacks) {
        const Status refused = ds.setFilter(attack);
        EXPECT_FALSE(refused.ok()) << attack;
        EXPECT_EQ(ds.filter(), "ApplyNo=101") << "a refused filter changes nothing: " << attack;
    }
    ds.setFiltered(true);
    // Only ApplyNo 101 passes the kept filter.
    EXPECT_EQ(ds.recordCount(), 1);

    // A filter in force before any rows is checked when they come: a load with a bad one fails.
    ClientDataset later;
    // Without rows the unknown column can't be seen, so the text is accepted here and the load
    // fails instead.
    ASSERT_TRUE(later.setFilter("NoSuchColumn = 1").ok());
    later.setFiltered(true);
    EXPECT_FALSE(later.load(patients()).ok());
    EXPECT_FALSE(later.active());
}

TEST(ClientDataset, LocateFindsExactValuesWithinTheFilter) {
    DataPacket p;
    p.columns = {{"ItemCode", FieldType::Text},
                 {"ItemName", FieldType::Text},
                 {"ItemResult", FieldType::Text}};
    p.rows = {{Variant("IMAGE"), Variant("PRINTNO000005"), Variant("77")},
              {Variant("77"), Variant("POSX"), Variant("120")},
              {Variant("77"), Variant("CAPTION"), Variant("胃窦")},
              {Variant("78"), Variant("POSX"), Variant("5")}};
    ClientDataset ds;
    ASSERT_TRUE(ds.load(p).ok());
    // Locate matches the Integer 77 against the text "77", yet "image" doesn't find "IMAGE" below.
    ASSERT_TRUE(ds.locate({{"ItemCode", Variant("IMAGE")}, {"ItemResult", Variant(77)}}));
    // substr(9) skips "PRINTNO00", the first 9 characters of "PRINTNO000005", leaving "0005".
    EXPECT_EQ(ds.field("ItemName").asString().substr(9), "0005");
    ASSERT_TRUE(ds.locate({{"itemcode", Variant("77")}, {"ITEMNAME", Variant("CAPTION")}}));
    EXPECT_EQ(ds.field("ItemResult").asString(), "胃窦");
    EXPECT_FALSE(ds.locate({{"ItemCode", Variant("image")}, {"ItemResult", Variant("77")}}))
        << "exact values";
    EXPECT_EQ(ds.field("ItemResult").asString(), "胃窦") << "a failed locate leaves the cursor";
    // An unknown column makes locate answer false instead of throwing.
    EXPECT_FALSE(ds.locate({{"NoColumn", Variant("x")}}));
    ASSERT_TRUE(ds.setFilter("ItemCode = '78'").ok());
    ds.setFiltered(true);
    // Under the filter only row 4, ItemCode 78, is visible, so the pair matching row 2 fails and
    // POSX alone finds row 4.
    EXPECT_FALSE(ds.locate({{"ItemCode", Variant("77")}, {"ItemName", Variant("POSX")}}));
    EXPECT_TRUE(ds.locate({{"ItemName", Variant("POSX")}}));
    EXPECT_EQ(ds.field("ItemResult").asInteger(), 5);
}

TEST(ClientDataset, HostileFiltersAreRefusedAndChangeNothing) {
    const char* files[] = {"filter_comment_accepted_locate_wrong.txt", "filter_comment_or1.txt",
                           "filter_nul_truncation.bin", "filter_refused_but_state_changed.txt"};
    for (const char* file : files) {
        const std::string hostile = kadrix::test::hostileBytes(file);
        ASSERT_FALSE(hostile.empty()) << file;
        ClientDataset ds;
        ASSERT_TRUE(ds.load(patients()).ok());
        // ApplyNo 101 and 103 pass this filter; one next moves from 101 to 103.
        ASSERT_TRUE(ds.setFilter("ApplyNo <> 102").ok());
        ASSERT_TRUE(ds.setFiltered(true).ok());
        ds.next();  // on 103

        const Status refused = ds.setFilter(hostile);
        EXPECT_FALSE(refused.ok()) << file;
        EXPECT_EQ(ds.filter(), "ApplyNo <> 102") << file;
        EXPECT_TRUE(ds.filtered()) << file;
        EXPECT_EQ(ds.field("ApplyNo").asInteger(), 103) << file << ": the cursor stays";
        EXPECT_EQ(column(ds, "ApplyNo"), (std::vector<int32_t>{101, 103})) << file;

        // Locate still honours both its keys and the filter in force.
        EXPECT_TRUE(ds.locate({{"ApplyNo", Variant(103)}, {"TechNo", Variant("MR003")}})) << file;
        EXPECT_EQ(ds.field("HospNo").asString(), "X-01") << file;
        EXPECT_FALSE(ds.locate({{"ApplyNo", Variant(102)}})) << file;
        EXPECT_FALSE(ds.locate({{"ApplyNo", Variant(101)}, {"TechNo", Variant("MR003")}})) << file;
        EXPECT_EQ(ds.field("ApplyNo").asInteger(), 103) << file;

        // Before any rows only the text can be checked, and it is.
        ClientDataset empty;
        // A fresh dataset refuses the same text and keeps an empty filter.
        EXPECT_FALSE(empty.setFilter(hostile).ok()) << file;
        EXPECT_EQ(empty.filter(), "") << file;
    }
    // The whole text counts, a NUL byte in front as much as one behind.
    ClientDataset ds;
    ASSERT_TRUE(ds.load(patients()).ok());
    // The length arguments keep the NUL inside: 1 + 13 characters make 14, and 1 + 13 + 1 make 15.
    EXPECT_FALSE(ds.setFilter(std::string("\0ApplyNo = 101", 14)).ok());
    EXPECT_FALSE(ds.setFilter(std::string(" ApplyNo = 101\0", 15)).ok());
}

TEST(ClientDataset, CommentMarksInsideQuotesAreText) {
    DataPacket p = patients();
    // Row 2's HospNo becomes text holding comment marks, a parenthesis and a semicolon, which must
    // match as plain text inside quotes.
    p.rows[1][3] = Variant("/*-- 1); x");
    ClientDataset ds;
    ASSERT_TRUE(ds.load(p).ok());
    ASSERT_TRUE(ds.setFiltered(true).ok());
    // Quoted literals, a doubled quote, and identifiers in double quotes or brackets must all pick
    // out that one row.
    const char* filters[] = {"HospNo = '/*-- 1); x'", "HospNo like '%--%'",
                             "HospNo in ('x''--', '/*-- 1); x')", "\"HospNo\" = '/*-- 1); x'",
                             "[HospNo] like '/*%'"};
    for (const char* filter : filters) {
        ASSERT_TRUE(ds.setFilter(filter).ok()) << filter;
        EXPECT_EQ(column(ds, "ApplyNo"), std::vector<int32_t>{102}) << filter;
    }
}
