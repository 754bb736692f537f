/*
 * SetUp remembers the current directory, builds a folder under the system's temporary one named
 * after the suite and the test, and enters it; TearDown goes back and deletes it. The current
 * directory belongs to the whole process, so tests on this fixture must not run side by side in
 * threads.
 */
#pragma once
// A fresh, empty current directory for one test, removed afterwards, so that
// "Cosmara.ini" is the test's own.
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

class TestDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        FPrevious = fs::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        FDir = fs::temp_directory_path() / ("cosmara-" + std::string(info->test_suite_name()) + "-" + info->name());
        std::error_code ignored;
        // Clears what a run that ended before TearDown left under the same name.
        fs::remove_all(FDir, ignored);
        // Throws on failure, so a test never starts in some other directory.
        fs::create_directories(FDir);
        fs::current_path(FDir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Leaves the folder before deleting it.
        std::filesystem::current_path(FPrevious, ignored);
        std::filesystem::remove_all(FDir, ignored);
    }

    static std::string NameOf(const std::filesystem::path& p) { return p.string(); }

    static void WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static std::vector<unsigned char> ReadBytes(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path FPrevious;
    std::filesystem::path FDir;
};
