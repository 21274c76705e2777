#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "cli/commands.h"
#include "tests/support/fake_service.h"
#include "tests/support/files.h"
#include "tests/support/run_qvr.h"

namespace qvr::cli {
namespace {

using qvr::testing::FakeService;

class ServiceCommands : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/qvr_cli_config_XXXXXX";
        config_ = mkdtemp(dir);
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        setenv("QVR_SERVICE_URL", service_.BaseAddress().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("QVR_SERVICE_URL");
        unsetenv("XDG_CONFIG_HOME");
        std::system(("rm -rf " + config_).c_str());
    }
    int Run(const std::vector<std::string>& argv, const std::string& input = "") {
        const QvrResult r = RunQvr(argv, input);
        out_ = r.out;
        err_ = r.err;
        return r.status;
    }
    std::string config_, out_, err_;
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

    const std::string saved = TempPath("download.json");
    ASSERT_EQ(Run({"download", "--country", "NOR", "--year", "2023", "--family", "5", "-o", saved}),
              0)
        << err_;
    EXPECT_EQ(out_, "12 certificates saved to " + saved + "\n");
    EXPECT_EQ(Slurp(saved), fleetgen::JsonCollection(9, 12));
    EXPECT_EQ(service_.lastQuery, "DownRMS|json|NOR|2023|NS");
    std::remove(saved.c_str());
}

TEST_F(ServiceCommands, Failures) {
    Run({"credentials", "set", "--user", FakeService::User}, "wrong\n");
    EXPECT_EQ(Run({"login"}), 1);
    EXPECT_EQ(err_,
              "Exception: It was not possible to connect to the KTR Database.\rError Message was "
              "\"401: Unauthorized\"\n");
    EXPECT_EQ(Run({"download", "--country", "GER", "--year", "2024"}), 2) << "usage";
    EXPECT_EQ(Run({"download", "--country", "GER", "--year", "2024", "--family", "XX"}), 2);

    const std::string saved = TempPath("nothing.json");
    EXPECT_EQ(
        Run({"download", "--country", "GER", "--year", "2024", "--family", "KTR", "-o", saved}), 1);
    EXPECT_EQ(
        err_,
        "Exception: The service's answer (401 Unauthorized) is not a certificate collection\n");
    EXPECT_EQ(Slurp(saved), "") << "nothing saved";
}

}  // namespace
}  // namespace qvr::cli
