#include <gtest/gtest.h>

#include <cstdlib>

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
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        setenv("QVR_SERVICE_URL", service_.BaseAddress().c_str(), 1);
    }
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

    ASSERT_EQ(Run({"credentials", "set"},
                  std::string(FakeService::User) + "\n" + FakeService::Password + "\n"),
              0)
        << err_;
    EXPECT_EQ(out_, std::string("Credentials stored for user ") + FakeService::User + ".\n");
    EXPECT_EQ((out_ + err_).find(FakeService::Password), std::string::npos) << "never printed";

    ASSERT_EQ(Run({"login"}), 0) << err_;
    EXPECT_EQ(out_,
              std::string("User ") + FakeService::User + " belongs to the rating authority.\n");

    ASSERT_EQ(Run({"download", "--country", "GER", "--year", "2024", "--family", "ktr"}), 0)
        << err_;
    EXPECT_EQ(service_.lastQuery, "DownRMS|json|GER|2024|KTR");
    EXPECT_NE(out_.find("12 certificates\n"), std::string::npos) << out_;

    const std::string saved = Path("download.json");
    ASSERT_EQ(Run({"download", "--country", "NOR", "--year", "2023", "--family", "5", "-o", saved}),
              0)
        << err_;
    EXPECT_EQ(out_, "12 certificates saved to " + saved + "\n");
    EXPECT_EQ(Slurp(saved), fleetgen::JsonCollection(9, 12));
    EXPECT_EQ(service_.lastQuery, "DownRMS|json|NOR|2023|NS");
}

TEST_F(ServiceCommands, Failures) {
    Run({"credentials", "set", "--user", FakeService::User}, "wrong\n");
    EXPECT_EQ(Run({"login"}), 1);
    EXPECT_EQ(err_,
              "Exception: It was not possible to connect to the KTR Database.\nError Message was "
              "\"401: Unauthorized\"\n")
        << "two lines on a terminal";
    EXPECT_EQ(Run({"download", "--country", "GER", "--year", "2024"}), 2) << "usage";
    EXPECT_EQ(Run({"download", "--country", "GER", "--year", "2024", "--family", "XX"}), 2);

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

}  // namespace
}  // namespace qvr::cli
