// The built programs: `qvr` loads neither Qt, libpng nor libcurl, and hands plot and the online
// commands over to the helper programs beside it, which answer as `qvr` would.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/qvr_command_test.h"
#include "tools/fleetgen/fleet.h"

namespace qvr::cli {
namespace {

// The shared objects a program names as needed (its DT_NEEDED entries).
std::vector<std::string> NeededLibraries(const std::string& program) {
    // The whole program file is read into memory and its headers are copied out of it as 64-bit
    // ELF structures.
    const std::string image = Slurp(program);
    std::vector<std::string> needed;
    // Anything shorter than a header or without the ELF magic gives an empty list, which the first
    // test's ASSERT_FALSE turns into a failure.
    if (image.size() < sizeof(Elf64_Ehdr) || image.compare(0, 4, ELFMAG) != 0) return needed;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    // Section header i sits at e_shoff + i × e_shentsize; memcpy into a local avoids unaligned
    // reads from the string's buffer.
    auto section = [&](size_t i) {
        Elf64_Shdr s;
        std::memcpy(&s, image.data() + header.e_shoff + i * header.e_shentsize, sizeof s);
        return s;
    };
    for (size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr dynamic = section(i);
        if (dynamic.sh_type != SHT_DYNAMIC) continue;
        // A dynamic section's sh_link is the index of the string table its entries point into.
        const Elf64_Shdr strings = section(dynamic.sh_link);
        for (size_t off = 0; off + sizeof(Elf64_Dyn) <= dynamic.sh_size; off += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            std::memcpy(&entry, image.data() + dynamic.sh_offset + off, sizeof entry);
            if (entry.d_tag == DT_NEEDED) {
                // For DT_NEEDED, d_val is an offset into that string table; the std::string is
                // built up to the name's terminating NUL.
                needed.emplace_back(image.data() + strings.sh_offset + entry.d_un.d_val);
            }
        }
    }
    return needed;
}

class Programs : public QvrCommandTest {
protected:
    // Runs a program with its output in files of the test's folder; out_ and err_ keep it.
    int Start(const std::string& program, const std::vector<std::string>& args) {
        // Each word is wrapped in single quotes so paths with spaces reach the program as one
        // argument through the shell std::system starts.
        std::string command = "'" + program + "'";
        for (const std::string& a : args) command += " '" + a + "'";
        // Standard input comes from /dev/null, so a program that reads it gets end of file at once
        // instead of waiting.
        command += " >'" + Path("out.txt") + "' 2>'" + Path("err.txt") + "' </dev/null";
        const int status = std::system(command.c_str());
        out_ = Slurp(Path("out.txt"));
        err_ = Slurp(Path("err.txt"));
        std::filesystem::remove(Path("out.txt"));
        std::filesystem::remove(Path("err.txt"));
        // A program ended by a signal gives −1, which no exit status can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(Programs, QvrLoadsNeitherPicturesNorNetwork) {
    const std::vector<std::string> needed = NeededLibraries(QVR_PROGRAM);
    ASSERT_FALSE(needed.empty());
    for (const std::string& library : needed) {
        // These are substring matches on the library file names, so any versioned libQt… or
        // libssl… name counts.
        for (const char* heavy : {"Qt", "png", "curl", "ssl", "crypto"}) {
            EXPECT_EQ(library.find(heavy), std::string::npos) << library;
        }
    }
    // The helpers are the ones that do.
    auto names = [](const std::vector<std::string>& libraries, const char* part) {
        for (const std::string& library : libraries) {
            if (library.find(part) != std::string::npos) return true;
        }
        return false;
    };
    // The helpers are looked for in the folder that holds the qvr program.
    const std::string folder = std::filesystem::path(QVR_PROGRAM).parent_path().string();
    EXPECT_TRUE(names(NeededLibraries(folder + "/qvr-plot"), "Qt6Gui"));
    EXPECT_TRUE(names(NeededLibraries(folder + "/qvr-online"), "curl"));
}

TEST_F(Programs, PlotAndOnlineCommandsAreHandedOver) {
    const std::string record =
        Write("record.json", fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)) + "\n");
    ASSERT_EQ(Start(QVR_PROGRAM, {"plot", record, "--polar", "-o", Path("polar.png")}), 0) << err_;
    EXPECT_EQ(out_, "Written " + Path("polar.png") + "\n");
    // A PNG file begins with the byte 0x89 followed by "PNG".
    EXPECT_EQ(Slurp(Path("polar.png")).substr(0, 4), "\x89PNG");

    // The helper answers a wrong use as qvr does.
    EXPECT_EQ(Start(QVR_PROGRAM, {"download", "--year", "2024"}), 2);
    EXPECT_EQ(err_.rfind("qvr download: ", 0), 0u) << err_;
    EXPECT_NE(err_.find("usage:"), std::string::npos) << err_;
}

TEST_F(Programs, AMissingHelperIsAnError) {
    const std::string alone = Path("qvr");
    // A copy in the test folder has no helper beside it; --version still succeeds there, so only
    // the handed-over commands need a helper.
    std::filesystem::copy_file(QVR_PROGRAM, alone);
    EXPECT_EQ(Start(alone, {"--version"}), 0);
    const std::string record =
        Write("record.json", fleetgen::ToJsonRecord(fleetgen::MakeBoat(2, 0)) + "\n");
    EXPECT_EQ(Start(alone, {"plot", record, "--polar", "-o", Path("polar.png")}), 1);
    const std::string helper =
        (std::filesystem::canonical(alone).parent_path() / "qvr-plot").string();
    EXPECT_EQ(err_, "Exception: Cannot start \"" + helper + "\": No such file or directory\n");
    // A helper that cannot start leaves no picture behind.
    EXPECT_FALSE(std::filesystem::exists(Path("polar.png")));
}

}  // namespace
}  // namespace qvr::cli
