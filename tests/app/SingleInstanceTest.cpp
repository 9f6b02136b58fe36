// The single-instance hand-over with real processes of the built program. Each test uses its own
// socket name (KELVARN_INSTANCE_NAME) and names the display its starts are on, so a running Kelvarn is
// never disturbed, and a copy of the program in a temporary folder, so its settings, logs and backups
// stay there.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QUuid>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/SingleInstance.h"
#include "shell/Dispatcher.h"
#include "shell/ProgramState.h"
#include "support/TestSupport.h"

namespace kelvarn {
namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "kelvarn-instance-test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

class SingleInstance : public ::testing::Test {
protected:
    SingleInstance() {
        App();
        base = "kelvarn-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces).left(12).toStdString();
        name = NameOn(kDisplay);
        program = QString::fromStdString(dir / "kelvarn");
        QFile::copy(KELVARN_PROGRAM, program);
        QFile::setPermissions(program, QFile::permissions(KELVARN_PROGRAM));
    }
    ~SingleInstance() override {
        for (QProcess* p : started) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
        // A killed instance leaves its socket file in the temporary folder.
        for (const char* display : {kDisplay, kOtherDisplay}) QLocalServer::removeServer(QString::fromStdString(NameOn(display)));
    }

    static constexpr const char* kDisplay = ":70";
    static constexpr const char* kOtherDisplay = ":71";
    // The socket name of the starts on a display, as the program makes it.
    std::string NameOn(const std::string& display) const {
        return HandoverServerName([&](const std::string& variable) {
            if (variable == "KELVARN_INSTANCE_NAME") return base;
            return variable == "DISPLAY" ? display : std::string();
        });
    }

    QProcess* Start(const QStringList& arguments, const QString& folder, const char* display = kDisplay) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KELVARN_INSTANCE_NAME", QString::fromStdString(base));
        env.insert("DISPLAY", display);
        env.remove("WAYLAND_DISPLAY");
        env.remove("SESSIONNAME");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(folder);
        p->start(program, arguments);
        started.push_back(p);
        return p;
    }
    // Runs the event loop (so an in-process receiver answers) until the process ends.
    static bool WaitFinished(QProcess* p, int ms) {
        QElapsedTimer t;
        t.start();
        while (p->state() != QProcess::NotRunning && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            p->waitForFinished(20);
        }
        return p->state() == QProcess::NotRunning;
    }
    static void Pump(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Waits until a first instance listens and acknowledges a message (one that does nothing).
    bool WaitListening(int ms, const std::string& on = "") {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QLocalSocket socket;
            socket.connectToServer(QString::fromStdString(on.empty() ? name : on));
            if (socket.waitForConnected(500)) {
                const std::string frame = EncodeHandover({ccNone, ""});
                socket.write(frame.data(), qint64(frame.size()));
                socket.flush();
                std::string reply;
                while (socket.waitForReadyRead(5000)) {
                    reply += socket.readAll().toStdString();
                    if (DecodeHandover(reply).status == THandoverStatus::Complete) return true;
                }
            }
            Pump(200);
        }
        return false;
    }

    test::TempDir dir;
    std::string base, name;
    QString program;
    std::vector<QProcess*> started;
};

TEST_F(SingleInstance, SecondStartHandsAnAbsoluteFolderOverAndEnds) {
    TProgramState state;
    TDispatcher receiver(state);
    std::vector<std::string> loaded;
    std::vector<std::pair<int, std::string>> messages;
    receiver.OnLoadFolder = [&](const std::string& folder) { loaded.push_back(folder); };
    TSingleInstance first(name);
    ASSERT_EQ(first.Claim({ccInstance, ""}), TSingleInstance::TOutcome::First);
    ASSERT_TRUE(first.Listening());
    first.SetMessageHandler([&](const THandoverMessage& m) {
        messages.emplace_back(m.code, m.text);
        receiver.ReceiveCommand(m.code, m.text);
    });

    QDir(QString::fromStdString(dir.Path())).mkpath("work/rel/dir");
    QProcess* second = Start({"-CMP", "rel/dir"}, QString::fromStdString(dir / "work"));
    ASSERT_TRUE(WaitFinished(second, 60000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    Pump(100);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, ccInstance);
    EXPECT_EQ(loaded, std::vector<std::string>{dir / "work/rel/dir"});
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir / "kelvarn.ini")));  // it never came up

    // A folder only: handed over, and nothing is loaded.
    QProcess* third = Start({"plain-folder"}, QString::fromStdString(dir / "work"));
    ASSERT_TRUE(WaitFinished(third, 60000));
    EXPECT_EQ(third->exitCode(), 0);
    Pump(100);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].second, "plain-folder ");
    EXPECT_EQ(loaded.size(), 1u);
}

// The first start is still coming up (its start-up warning on screen) when the second hands over.
TEST_F(SingleInstance, AHandOverBeforeTheWindowIsUpWaitsForIt) {
    TSingleInstance first(name);
    ASSERT_EQ(first.Claim({ccInstance, ""}), TSingleInstance::TOutcome::First);
    ASSERT_TRUE(first.Listening());
    QDir(QString::fromStdString(dir.Path())).mkpath("work/assets");
    QProcess* second = Start({"-CMP", QString::fromStdString(dir / "work/assets")}, QString::fromStdString(dir / "work"));
    ASSERT_TRUE(WaitFinished(second, 60000));
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    Pump(100);
    std::vector<std::string> texts;
    first.SetMessageHandler([&](const THandoverMessage& m) { texts.push_back(m.text); });
    EXPECT_EQ(texts, std::vector<std::string>{"-CMP " + dir / "work/assets"});
}

// The running instance is busy (it reads nothing) for longer than the second start waits: the start
// says nothing was handed over and ends with 1, and the running instance, once it reads the message,
// drops it instead of loading the folder.
TEST_F(SingleInstance, AHandOverTheStartGaveUpOnIsDropped) {
    TSingleInstance first(name);
    ASSERT_EQ(first.Claim({ccInstance, ""}), TSingleInstance::TOutcome::First);
    ASSERT_TRUE(first.Listening());
    std::vector<std::string> texts;
    first.SetMessageHandler([&](const THandoverMessage& m) { texts.push_back(m.text); });
    QDir(QString::fromStdString(dir.Path())).mkpath("work/assets");
    QProcess* second = Start({"-CMP", QString::fromStdString(dir / "work/assets")}, QString::fromStdString(dir / "work"));
    // Waiting without running the event loop: this instance answers nothing meanwhile.
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_NE(second->readAllStandardError().toStdString().find("nothing was handed over"), std::string::npos);
    Pump(1000);
    EXPECT_EQ(texts, std::vector<std::string>{});

    // Answered in time, the next start is handed over.
    QProcess* third = Start({"-CMP", QString::fromStdString(dir / "work/assets")}, QString::fromStdString(dir / "work"));
    ASSERT_TRUE(WaitFinished(third, 60000));
    EXPECT_EQ(third->exitCode(), 0) << third->readAllStandardError().toStdString();
    Pump(100);
    EXPECT_EQ(texts, std::vector<std::string>{"-CMP " + dir / "work/assets"});
}

// A start on another display is not handed to a window the user there cannot see: it runs as the
// first instance of its display. A start on another screen of the same display is handed over.
TEST_F(SingleInstance, OnlyAStartOnTheSameDisplayIsHandedOver) {
    TSingleInstance first(name);
    ASSERT_EQ(first.Claim({ccInstance, ""}), TSingleInstance::TOutcome::First);
    ASSERT_TRUE(first.Listening());
    std::vector<std::string> texts;
    first.SetMessageHandler([&](const THandoverMessage& m) { texts.push_back(m.text); });
    QProcess* elsewhere = Start({"-CMP", "x"}, QString::fromStdString(dir.Path()), kOtherDisplay);
    EXPECT_TRUE(WaitListening(60000, NameOn(kOtherDisplay))) << elsewhere->readAllStandardError().toStdString();
    EXPECT_EQ(elsewhere->state(), QProcess::Running);
    EXPECT_EQ(texts, std::vector<std::string>{});

    QProcess* sameDisplay = Start({"-CMP", "/y"}, QString::fromStdString(dir.Path()), ":70.1");
    ASSERT_TRUE(WaitFinished(sameDisplay, 60000));
    EXPECT_EQ(sameDisplay->exitCode(), 0) << sameDisplay->readAllStandardError().toStdString();
    Pump(100);
    EXPECT_EQ(texts, std::vector<std::string>{"-CMP /y"});
}

// Started in a folder whose name is no UTF-8, a relative folder is handed over as the bytes that name
// it, not as a decoded text that names nothing.
TEST_F(SingleInstance, ARelativeFolderUnderANameThatIsNoUtf8IsHandedOverAsItsBytes) {
    TSingleInstance first(name);
    ASSERT_EQ(first.Claim({ccInstance, ""}), TSingleInstance::TOutcome::First);
    ASSERT_TRUE(first.Listening());
    std::vector<std::string> texts;
    first.SetMessageHandler([&](const THandoverMessage& m) { texts.push_back(m.text); });
    const std::string cafe = dir / "caf\xE9";
    std::filesystem::create_directories(cafe + "/jos");
    // Qt's process class takes its folder and arguments as text: the shell takes bytes. Should the
    // start not hand over (and stay up as a first instance), it is stopped.
    const std::string command = "cd '" + cafe + "' && env -u WAYLAND_DISPLAY -u SESSIONNAME KELVARN_INSTANCE_NAME='" + base +
                                "' DISPLAY='" + kDisplay + "' QT_QPA_PLATFORM=offscreen timeout 60 '" + program.toStdString() +
                                "' -CMP jos > '" + dir / "said.txt" + "' 2>&1";
    std::atomic<int> result{-1};
    std::atomic<bool> done{false};
    std::thread second([&] {
        result = std::system(command.c_str());
        done = true;
    });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 90000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    second.join();
    EXPECT_EQ(result, 0) << test::ReadBytes(dir / "said.txt");
    Pump(100);
    EXPECT_EQ(texts, std::vector<std::string>{"-CMP " + std::filesystem::canonical(cafe).string() + "/jos"});
}

TEST_F(SingleInstance, StaleSocketOfACrashedInstanceIsReplaced) {
    QProcess* crashed = Start({}, QString::fromStdString(dir.Path()));
    ASSERT_TRUE(WaitListening(60000));
    crashed->kill();  // no clean-up: its socket stays behind
    ASSERT_TRUE(WaitFinished(crashed, 10000));
    ASSERT_TRUE(QFile::exists(QDir::temp().filePath(QString::fromStdString(name))));  // the stale socket

    QProcess* next = Start({}, QString::fromStdString(dir.Path()));
    ASSERT_TRUE(WaitListening(60000)) << next->readAllStandardError().toStdString();
    EXPECT_EQ(next->state(), QProcess::Running);
    QProcess* handed = Start({"-CMP", "x"}, QString::fromStdString(dir.Path()));
    ASSERT_TRUE(WaitFinished(handed, 60000));
    EXPECT_EQ(handed->exitCode(), 0);
    EXPECT_EQ(next->state(), QProcess::Running);
}

TEST_F(SingleInstance, TwoStartsAtOnceGiveOneInstance) {
    QProcess* a = Start({}, QString::fromStdString(dir.Path()));
    QProcess* b = Start({}, QString::fromStdString(dir.Path()));
    QElapsedTimer t;
    t.start();
    while (a->state() != QProcess::NotRunning && b->state() != QProcess::NotRunning && t.elapsed() < 60000) {
        a->waitForFinished(50);
        b->waitForFinished(50);
    }
    QProcess* ended = a->state() == QProcess::NotRunning ? a : b;
    QProcess* running = ended == a ? b : a;
    ASSERT_EQ(ended->state(), QProcess::NotRunning);
    EXPECT_EQ(ended->exitCode(), 0) << ended->readAllStandardError().toStdString();
    Pump(1000);
    EXPECT_EQ(running->state(), QProcess::Running);
    EXPECT_TRUE(WaitListening(30000));
}

}  // namespace
}  // namespace kelvarn
