// A failure as the windows show it through the prompts seam: the error's own words, led by what
// was being done when the caller says so, and its kind under "Details"; work that goes through
// shows nothing; what is not an error of ours goes on to the caller.
#include <QTest>

#include "engine/errors.h"
#include "tests/app/fake_prompts.h"

namespace qvr {

class UserPromptsTest : public QObject {
    Q_OBJECT

private slots:
    void attemptShowsAFailureInPlainWords() {
        const struct {
            const char* why;
            QString what;
            std::function<void()> work;
            bool wentThrough;
            QString message;
            QString details;
        } cases[] = {
            {"went through", "", [] {}, true, "", ""},
            {"our error", "", [] { throw EConvertError("\"x\" is not a number"); }, false,
             "\"x\" is not a number", "EConvertError: \"x\" is not a number"},
            {"led by what was being done", "The list of recent files was not saved",
             [] { throw Exception("Cannot write \"/r/list.txt\": No space left on device"); },
             false,
             "The list of recent files was not saved: Cannot write \"/r/list.txt\": No space left "
             "on device",
             "Exception: Cannot write \"/r/list.txt\": No space left on device"},
            {"the standard library's", "", [] { throw std::runtime_error("bad things"); }, false,
             "bad things", "Exception: bad things"},
            {"the service's carriage returns break lines", "",
             [] { throw Exception("Login failed.\rError 401\r\n"); }, false,
             "Login failed.\nError 401\n", "Exception: Login failed.\nError 401\n"},
        };
        for (const auto& c : cases) {
            FakePrompts prompts;
            const bool wentThrough = prompts.Attempt(nullptr, c.what, c.work);
            QVERIFY2(wentThrough == c.wentThrough, c.why);
            const QStringList expected = c.wentThrough ? QStringList() : QStringList{c.message};
            QVERIFY2(prompts.errors == expected, qPrintable(prompts.errors.join('|')));
            QVERIFY2(
                prompts.errorDetails == (c.wentThrough ? QStringList() : QStringList{c.details}),
                qPrintable(prompts.errorDetails.join('|')));
        }
    }

    void attemptLeavesOtherThrowsToTheCaller() {
        FakePrompts prompts;
        bool reached = false;
        try {
            prompts.Attempt(nullptr, [] { throw 42; });
        } catch (int) {
            reached = true;
        }
        QVERIFY(reached);
        QVERIFY(prompts.errors.isEmpty());
    }
};

int RunUserPromptsTests(int argc, char** argv) {
    UserPromptsTest test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace qvr

#include "user_prompts_test.moc"
