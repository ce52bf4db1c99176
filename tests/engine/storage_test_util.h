// Helpers shared by the stored-settings tests: a private temporary folder and raw file access.
#pragma once

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace storage_test {

namespace fs = std::filesystem;

// A fresh folder under $CAFE_TEST_TMP (or /tmp), removed with everything in it when destroyed.
class TempDir {
public:
    TempDir() {
        const char* root = std::getenv("CAFE_TEST_TMP");
        fs::path base = (root && *root) ? fs::path(root) : fs::path("/tmp");
        std::error_code ec;
        fs::create_directories(base, ec);
        std::string pattern = (base / "storage-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) path_ = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on the file through a separate connection; returns the first column of the first row
// (empty when none) or "error: ..." when it fails.
inline std::string RawSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        out = std::string("error: ") + sqlite3_errmsg(db);
    } else {
        char* err = nullptr;
        auto firstRow = [](void* ctx, int, char** values, char**) {
            auto* s = static_cast<std::string*>(ctx);
            if (s->empty() && values[0]) *s = values[0];
            return 0;
        };
        if (sqlite3_exec(db, sql.c_str(), firstRow, &out, &err) != SQLITE_OK) {
            out = std::string("error: ") + (err ? err : "?");
            sqlite3_free(err);
        }
    }
    sqlite3_close_v2(db);
    return out;
}

// Files of the folder whose name starts with prefix.
inline std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
}

}  // namespace storage_test
