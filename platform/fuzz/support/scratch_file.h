// A file per fuzz process for readers that take a path: each input is written to it whole.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kadrix::fuzz {

class ScratchFile {
  public:
    // In memory where the machine offers it, so a run is not bound by a disk.
    explicit ScratchFile(const std::string& suffix) {
        const char* shm = "/dev/shm";
        const char* tmp = std::getenv("TMPDIR");
        const std::string folder = ::access(shm, W_OK) == 0 ? shm : (tmp && *tmp ? tmp : "/tmp");
        path_ = folder + "/kadrix-fuzz-" + std::to_string(::getpid()) + suffix;
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }
    void write(const uint8_t* data, size_t size) const {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f)
            std::abort();  // no scratch file, no fuzzing
        if (size && std::fwrite(data, 1, size, f) != size)
            std::abort();
        std::fclose(f);
    }

  private:
    std::string path_;
};

}  // namespace kadrix::fuzz
