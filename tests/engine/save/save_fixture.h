// A fresh temporary directory per test and the engine log captured, for the
// save store's tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/log.h"

namespace sktest_save {

class SaveDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sk-save-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(::mkdtemp(buf.data()), nullptr);
        dir_ = buf.data();
        sk::log().setStdout(false);
        sk::log().setCapture(true);
        sk::log().clearCapture();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir_, ec);
        sk::log().setCapture(false);
        sk::log().setStdout(true);
    }

    std::string file(const std::string& name) const { return dir_ + "/" + name; }
    std::string savePath() const { return file("save.json"); }

    // Names in the directory that start with `prefix`.
    std::vector<std::string> entries(const std::string& prefix = "") const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            std::string n = e.path().filename().string();
            if (n.starts_with(prefix)) names.push_back(n);
        }
        return names;
    }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeFile(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    size_t errorLines() const { return sk::log().count("error: "); }

    std::string dir_;
};

// Runs `body` in a child process and returns its exit status (-1 if it died
// by a signal). The child never returns into the test framework.
template <class F>
int runInChild(F body) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int code = 0;
        try {
            code = body();
        } catch (...) {
            code = 99;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace sktest_save
