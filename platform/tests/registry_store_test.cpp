/*
 * Tests the registry store, a tree of keys with named text values under a fixed set of root names,
 * kept in a JSON file with a lock file beside it. Key and value names match regardless of case yet
 * keep the case they were written in, and bytes that are not valid UTF-8 are refused. A store sees
 * changes that another store or process wrote after its first read, and it ignores a partial
 * temporary file left by a dead writer. A file that does not parse, or has the wrong structure,
 * counts as damaged: nothing is read from it and every write is refused without touching it.
 */
#include "kadrix/platform/registry_store.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "hostile_fixtures.h"

using namespace kadrix::platform;
namespace fs = std::filesystem;

namespace {

const char* const ServerKey =
    "HKEY_CLASSES_ROOT\\CLSID\\{8C3A0F11-5B2E-4D7A-9E40-7F1C2B3D4E5F}\\InprocServer32";

// Each test gets a fresh temp folder, and the file path sits in a subfolder that does not exist
// yet, so the first write must create it.
class Registry : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kadrix-registry-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        file_ = folder_ / "sub/registry.json";
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_, file_;
};

}  // namespace

TEST_F(Registry, KeysAndValuesIgnoreCaseAndKeepIt) {
    RegistryStore store(file_);
    // An empty value name sets the key's unnamed value, which value reads back below when given
    // the key alone.
    ASSERT_TRUE(store.setValue(ServerKey, "", "/opt/ferrolink/libferrolink.so").ok());
    // The short root name and forward slashes reach the same key, as the read through ServerKey
    // below shows.
    ASSERT_TRUE(store
                    .setValue("HKCR/CLSID/{8C3A0F11-5B2E-4D7A-9E40-7F1C2B3D4E5F}/InprocServer32",
                              "ThreadingModel", "Apartment")
                    .ok());
    EXPECT_EQ(
        store.value(
            "hkey_classes_root\\clsid\\{8c3a0f11-5b2e-4d7a-9e40-7f1c2b3d4e5f}\\inprocserver32"),
        "/opt/ferrolink/libferrolink.so");
    EXPECT_EQ(store.value(ServerKey, "threadingmodel"), "Apartment");
    // subKeys returns the name in the case it was written.
    EXPECT_EQ(store.subKeys("HKEY_CLASSES_ROOT\\CLSID"),
              std::vector<std::string>{"{8C3A0F11-5B2E-4D7A-9E40-7F1C2B3D4E5F}"});
    EXPECT_EQ(store.value(ServerKey, "Missing"), std::nullopt);
    // A root name outside the known set is refused.
    EXPECT_FALSE(store.setValue("HKEY_NOWHERE\\x", "", "y").ok());

    // Deleting a key removes everything under it.
    ASSERT_TRUE(store.deleteKey("HKEY_CLASSES_ROOT\\CLSID").ok());
    EXPECT_FALSE(store.keyExists(ServerKey));
    // A root itself cannot be deleted.
    EXPECT_FALSE(store.deleteKey("HKEY_CLASSES_ROOT").ok());
}

TEST_F(Registry, BytesThatAreNotTextAreRefusedNotStoredChanged) {
    RegistryStore store(file_);
    const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Kadrix\\DiscBurn";
    ASSERT_TRUE(store.setValue(key, "ImageFolder", "/srv/影像").ok());
    // "影像" in CP936, not UTF-8.
    const std::string cp936 = "/srv/\xD3\xB0\xCF\xF1";
    // These bytes are not UTF-8, so the value is refused and the stored text stays.
    EXPECT_FALSE(store.setValue(key, "ImageFolder", cp936).ok());
    // Invalid bytes are refused in a value name and in a key name as well.
    EXPECT_FALSE(store.setValue(key, "\xCF\xF1", "x").ok());
    EXPECT_FALSE(store.createKey(key + "\\\xCF\xF1").ok());
    // A second store reading the same file shows that none of the refused writes reached it.
    RegistryStore reader(file_);
    EXPECT_EQ(reader.value(key, "ImageFolder"), "/srv/影像");
    EXPECT_EQ(reader.valueNames(key), std::vector<std::string>{"ImageFolder"});
    EXPECT_TRUE(reader.subKeys(key).empty());
}

TEST_F(Registry, ValuesPersistAcrossProcesses) {
    // The child writes through its own store and exits with 0 only on success; the parent then
    // reads what it left in the file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RegistryStore writer(file_);
        const bool ok = writer.setValue("HKEY_CURRENT_USER\\Software\\Kadrix", "Name", "影像").ok();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    RegistryStore reader(file_);
    EXPECT_EQ(reader.value("HKEY_CURRENT_USER\\Software\\Kadrix", "Name"), "影像");

    // A store that read the file sees a later change made by another process.
    RegistryStore other(file_);
    ASSERT_TRUE(other.setValue("HKEY_CURRENT_USER\\Software\\Kadrix", "Name", "changed").ok());
    // reader had read the file before other wrote, yet returns the new value.
    EXPECT_EQ(reader.value("HKEY_CURRENT_USER\\Software\\Kadrix", "Name"), "changed");
}

TEST_F(Registry, AWriterThatCrashedLeavesTheLastGoodState) {
    {
        RegistryStore store(file_);
        ASSERT_TRUE(store.setValue(ServerKey, "", "/good/path.so").ok());
    }
    // What a writer killed mid-write leaves behind: a partial temporary file and its lock file.
    std::ofstream(file_.string() + ".tmp-99999")
        << "{\"format\":\"kadrix-registry\",\"roots\":{\"HKEY_CL";
    // The stray temporary file is ignored: the last committed value is read, and a new write still
    // commits.
    RegistryStore after(file_);
    EXPECT_EQ(after.value(ServerKey), "/good/path.so");
    ASSERT_TRUE(after.setValue(ServerKey, "", "/new/path.so").ok());
    EXPECT_EQ(RegistryStore(file_).value(ServerKey), "/new/path.so");
}

TEST_F(Registry, ADamagedFileIsNeitherReadNorOverwritten) {
    fs::create_directories(file_.parent_path());
    std::ofstream(file_) << "not json at all";
    RegistryStore store(file_);
    // A file that does not parse reads as empty.
    EXPECT_EQ(store.value(ServerKey), std::nullopt);
    const Status refused = store.setValue(ServerKey, "", "/x.so");
    EXPECT_FALSE(refused.ok());
    // The refusal names the file as damaged.
    EXPECT_NE(refused.message().find("damaged"), std::string::npos);
    std::ifstream in(file_);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "not json at all");
}

TEST_F(Registry, FilesOfTheWrongStructureAreDamagedAndNeverRewritten) {
    struct Case {
        std::string name, bytes;
    };
    std::vector<Case> cases;
    // Fixture files are read as raw bytes from the hostile fixtures folder.
    for (const char* file :
         {"registry_case_dup.json", "registry_keys_array.json", "registry_lone_surrogate.json",
          "registry_root_string.json", "registry_roots_array.json", "registry_unknown_root.json",
          "registry_values_number.json"})
        cases.push_back({file, kadrix::test::hostileBytes(file)});
    // A name given twice: JSON readers keep one of them, a rewrite would drop the other.
    const std::string head =
        R"({"format":"kadrix-registry","version":1,"roots":{"HKEY_CURRENT_USER":)";
    cases.push_back({"same name twice", head + R"({"values":{"A":"one","A":"two"},"keys":{}}}})"});
    cases.push_back(
        {"escaped twin", head + R"({"values":{"\u0041":"one","a":"two"},"keys":{}}}})"});
    cases.push_back({"root twice", head + R"({}, "HKEY_CURRENT_USER":{}}})"});
    // A key object with a member other than values and keys.
    cases.push_back({"member unknown", head + R"({"values":{},"keys":{},"acl":"x"}}})"});
    fs::create_directories(file_.parent_path());
    for (const Case& c : cases) {
        const std::string& name = c.name;
        const std::string& bytes = c.bytes;
        // An empty fixture would mean the file was not found, and the case would test nothing.
        ASSERT_FALSE(bytes.empty()) << name;
        // Each case replaces the whole content of the file.
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << bytes;
        RegistryStore store(file_);
        // Nothing is read, not even the parts that look right.
        EXPECT_FALSE(store.keyExists("HKEY_CLASSES_ROOT\\Zudi.DataCtrl")) << name;
        EXPECT_EQ(store.value("HKEY_CLASSES_ROOT\\Zudi.DataCtrl\\CLSID"), std::nullopt) << name;
        EXPECT_TRUE(store.valueNames("HKEY_CURRENT_USER").empty()) << name;
        EXPECT_TRUE(store.subKeys("HKEY_LOCAL_MACHINE").empty()) << name;

        const Status refused = store.setValue("HKEY_CURRENT_USER\\Software", "x", "y");
        EXPECT_FALSE(refused.ok()) << name;
        EXPECT_NE(refused.message().find("damaged"), std::string::npos) << name;
        EXPECT_FALSE(store.createKey("HKEY_LOCAL_MACHINE\\Software\\New").ok()) << name;
        EXPECT_FALSE(store.deleteKey("HKEY_CLASSES_ROOT\\Zudi.DataCtrl").ok()) << name;
        EXPECT_FALSE(store.deleteValue("HKEY_CURRENT_USER", "A").ok()) << name;

        std::ifstream in(file_, std::ios::binary);
        // The damaged bytes survive every refused write unchanged.
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), bytes) << name;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(file_.parent_path()))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        // Only the file and its lock remain; no temporary file is left behind.
        EXPECT_EQ(left, (std::vector<std::string>{"registry.json", "registry.json.lock"})) << name;
    }
}

TEST_F(Registry, TheProcessStoreFollowsTheEnvironment) {
    ::setenv("KADRIX_REGISTRY", file_.c_str(), 1);
    // KADRIX_REGISTRY names the file the process-wide store uses.
    EXPECT_EQ(RegistryStore::instance().file(), file_);
    ::unsetenv("KADRIX_REGISTRY");
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    // Without it, the default file lies at kadrix/registry.json under XDG_CONFIG_HOME.
    EXPECT_EQ(RegistryStore::defaultFile(), folder_ / "kadrix/registry.json");
    ::unsetenv("XDG_CONFIG_HOME");
}
