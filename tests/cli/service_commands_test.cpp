/*
 * Runs credentials set, login and download against a FakeService on this computer, with the
 * configuration folder moved into the test's own folder. The fixture sets both through environment
 * variables and removes them again. The tests check the query the service received, what was
 * printed, and that the password stays out of output, proxies and core dumps. A credentials file
 * that is a pipe or a device link must be refused. The last test forks the real program under a
 * pseudo-terminal to see echo restored after the prompt is interrupted.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/support/fake_service.h"
#include "tests/support/files.h"
#include "tests/support/qvr_command_test.h"

namespace qvr::cli {
namespace {

using qvr::testing::FakeService;

class ServiceCommands : public QvrCommandTest {
protected:
    void SetUp() override {
        QvrCommandTest::SetUp();
        // Credentials are stored under XDG_CONFIG_HOME. Pointing it into the test folder keeps
        // each test's store separate, which is why Files() later lists config.
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        setenv("QVR_SERVICE_URL", service_.BaseAddress().c_str(), 1);
    }
    // The variables are unset before the base TearDown so they do not leak into other tests in the
    // same process.
    void TearDown() override {
        unsetenv("QVR_SERVICE_URL");
        unsetenv("XDG_CONFIG_HOME");
        QvrCommandTest::TearDown();
    }
    FakeService service_;
};

TEST_F(ServiceCommands, CredentialsThenLoginThenDownload) {
    EXPECT_EQ(Run({"login"}), 1);
    EXPECT_EQ(err_, "Exception: No credentials are stored: use qvr credentials set\n");

    // The user and the password are read from standard input, one per line.
    ASSERT_EQ(Run({"credentials", "set"},
                  std::string(FakeService::User) + "\n" + FakeService::Password + "\n"),
              0)
        << err_;
    EXPECT_EQ(out_, std::string("Credentials stored for user ") + FakeService::User + ".\n");
    EXPECT_EQ((out_ + err_).find(FakeService::Password), std::string::npos) << "never printed";

    ASSERT_EQ(Run({"login"}), 0) << err_;
    EXPECT_EQ(out_,
              std::string("User ") + FakeService::User + " belongs to the rating authority.\n");

    // The lowercase family ktr reaches the service as KTR in the recorded query.
    ASSERT_EQ(Run({"download", "--country", "GER", "--year", "2024", "--family", "ktr"}), 0)
        << err_;
    EXPECT_EQ(service_.lastQuery, "DownRMS|json|GER|2024|KTR");
    EXPECT_NE(out_.find("12 certificates\n"), std::string::npos) << out_;

    const std::string saved = Path("download.json");
    // With -o the certificates go to the file instead of standard output, and only a count is
    // printed.
    ASSERT_EQ(Run({"download", "--country", "NOR", "--year", "2023", "--family", "5", "-o", saved}),
              0)
        << err_;
    EXPECT_EQ(out_, "12 certificates saved to " + saved + "\n");
    // The saved file is byte for byte the collection the fake service answers with.
    EXPECT_EQ(Slurp(saved), fleetgen::JsonCollection(9, 12));
    EXPECT_EQ(service_.lastQuery, "DownRMS|json|NOR|2023|NS");
}

TEST_F(ServiceCommands, Failures) {
    // The status is not checked: the wrong password only shows at login.
    Run({"credentials", "set", "--user", FakeService::User}, "wrong\n");
    EXPECT_EQ(Run({"login"}), 1);
    EXPECT_EQ(err_,
              "Exception: It was not possible to connect to the KTR Database.\nError Message was "
              "\"401: Unauthorized\"\n")
        << "two lines on a terminal";
    // A missing --family is a usage error with status 2, and so is a family the tool does not
    // know.
    EXPECT_EQ(Run({"download", "--country", "GER", "--year", "2024"}), 2) << "usage";
    EXPECT_EQ(Run({"download", "--country", "GER", "--year", "2024", "--family", "XX"}), 2);

    // A failed download with -o must keep the earlier file and leave no temporary beside it.
    const std::string saved = Write("fleet.json", "an earlier download\n");
    EXPECT_EQ(
        Run({"download", "--country", "GER", "--year", "2024", "--family", "KTR", "-o", saved}), 1);
    EXPECT_EQ(
        err_,
        "Exception: The service's answer (401 Unauthorized) is not a certificate collection\n");
    EXPECT_EQ(Slurp(saved), "an earlier download\n") << "the earlier file stays";
    EXPECT_EQ(Files(), (std::vector<std::string>{"config", "fleet.json"}))
        << "no temporary file left";
}

// An office's proxy settings: the test service on this computer is still reached directly, so
// the proxy never sees the credentials.
TEST_F(ServiceCommands, ALoopbackServiceIsNeverReachedThroughAProxy) {
    ASSERT_EQ(Run({"credentials", "set", "--user", FakeService::User},
                  std::string(FakeService::Password) + "\n"),
              0)
        << err_;
    const std::vector<std::string> commands[] = {
        {"login"},
        {"download", "--country", "GER", "--year", "2024", "--family", "KTR"},
    };
    for (const auto& command : commands) {
        // A fresh proxy for each command, so its record holds only that command's traffic, which
        // must be none.
        const qvr::testing::RecordingProxy proxy;
        EXPECT_EQ(Run(command), 0) << command[0] << ": " << err_;
        EXPECT_EQ(proxy.Requests(), std::vector<std::string>{}) << command[0];
        EXPECT_FALSE(proxy.SawCredentials()) << command[0];
    }
}

// A crash must not leave the password in a core file.
TEST_F(ServiceCommands, CommandsHoldingThePasswordWriteNoCoreDump) {
    const struct {
        std::vector<std::string> command;
        std::string input;
    } cases[] = {
        {{"credentials", "set", "--user", FakeService::User},
         std::string(FakeService::Password) + "\n"},
        {{"login"}, ""},
        {{"download", "--country", "GER", "--year", "2024", "--family", "KTR"}, ""},
    };
    for (const auto& c : cases) {
        // prctl acts on the calling process. The flag is set to 1 before each command, so the
        // check afterwards shows that this command cleared it.
        ASSERT_EQ(prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), 0);
        EXPECT_EQ(Run(c.command, c.input), 0) << c.command[0] << ": " << err_;
        EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0) << c.command[0];
    }
}

// A credentials file that is no regular file is named, never waited on or read without end.
TEST_F(ServiceCommands, ACredentialsFileThatIsNoRegularFileIsNamed) {
    const std::string folder = Path("config/qvr-tester/registry/Software/KTR/Scorer");
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/Nyx";
    // Reading a pipe would wait for a writer, and /dev/null through a link is a device. Both must
    // be named in the error instead of being opened.
    const struct {
        const char* why;
        std::function<void()> plant;
    } cases[] = {
        {"a pipe", [&] { mkfifo(file.c_str(), 0600); }},
        {"a link to a device", [&] { symlink("/dev/null", file.c_str()); }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(file);
        c.plant();
        const PipeReleaser release(file);
        // Both login, which reads the file, and credentials set, which stores it, must refuse it
        // with the same message.
        for (const std::string command : {"login", "credentials"}) {
            const int status = command == "login"
                                   ? Run({"login"})
                                   : Run({"credentials", "set", "--user", "ro"}, "secret\n");
            EXPECT_EQ(status, 1) << c.why << ", " << command;
            EXPECT_EQ(err_, "Exception: Cannot read \"" + file + "\": not a regular file\n")
                << c.why << ", " << command;
        }
    }
}

// Ctrl-C (or the end of the terminal, or kill) at the password prompt: the shell the user
// returns to echoes again.
TEST(PasswordPrompt, EndingTheProgramThereRestoresTheEcho) {
    // This test has no fixture folder, so the program's configuration goes to a fresh folder under
    // /tmp that is removed at the end.
    char folder[] = "/tmp/qvr_prompt_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const struct {
        const char* why;
        int signal;  // 0: the key is typed
        const char* key;
    } cases[] = {
        {"Ctrl-C", 0, "\x03"},
        {"the terminal hangs up", SIGHUP, ""},
        {"kill", SIGTERM, ""},
    };
    for (const auto& c : cases) {
        int terminal = -1;
        // forkpty gives the child a new pseudo-terminal as its controlling terminal and standard
        // streams, and gives the parent the master side to read the terminal's settings from.
        const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("XDG_CONFIG_HOME", folder, 1);
            execl(QVR_PROGRAM, "qvr", "credentials", "set", "--user", "ro", nullptr);
            // Reached only if exec fails; _exit skips the exit handlers the child inherited from
            // the test process.
            _exit(127);
        }
        // Wait for the prompt, with echo off.
        std::string shown;
        char buffer[256];
        // Waits up to 500 polls of 20 ms, about ten seconds, for the prompt.
        for (int i = 0; i < 500 && shown.find("Password: ") == std::string::npos; ++i) {
            pollfd p{terminal, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                const ssize_t n = read(terminal, buffer, sizeof buffer);
                if (n > 0) shown.append(buffer, static_cast<size_t>(n));
            }
        }
        ASSERT_NE(shown.find("Password: "), std::string::npos) << c.why << ": " << shown;
        termios settings{};
        // The prompt can appear before echo is turned off, so the settings are polled for up to
        // about a second.
        for (int i = 0; i < 100; ++i) {
            tcgetattr(terminal, &settings);
            if (!(settings.c_lflag & ECHO)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(settings.c_lflag & ECHO) << c.why << ": the password is not echoed";
        // The Ctrl-C byte typed on the terminal is turned into SIGINT by the terminal itself; the
        // other cases send their signal directly.
        if (c.signal) {
            kill(child, c.signal);
        } else {
            ASSERT_EQ(write(terminal, c.key, 1), 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << c.why;
        // The master side is still open, so the terminal's settings can be read after the child
        // has gone.
        ASSERT_EQ(tcgetattr(terminal, &settings), 0) << c.why;
        EXPECT_TRUE(settings.c_lflag & ECHO) << c.why << ": the echo is back";
        close(terminal);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qvr::cli
