// The sample root: its stand-in on "GPU.xml", the choice on the GUI thread, and the hand-off of
// that choice from a worker to the timer.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/RecordingView.h"
#include "app/engine/ContentPackTestSupport.h"
#include "app/engine/Quarrios.h"
#include "app/engine/SampleRoot.h"
#include "text/YElement.h"

namespace {

namespace fs = std::filesystem;

class SampleRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BindCompressionStreams();
        savedSilent = SilentRun.load();
        SilentRun = false;
        gpuFile = env.temp / "GPU.xml";
        setting = std::make_unique<GpuFileSampleRoot>(Y(gpuFile));
        BindSampleRoot(setting.get());
        manager = std::make_unique<Quarrios>();
        manager->BindView(&view);
        // The worker's waits cost no real time: each one only lets the other thread run.
        manager->clock.sleep = [this](int64_t milliseconds) {
            waited += milliseconds;
            std::this_thread::yield();
        };
    }
    void TearDown() override
    {
        manager.reset();
        BindSampleRoot(nullptr);
        SilentRun = savedSilent;
    }

    std::vector<std::string> BoxKinds() const
    {
        std::vector<std::string> kinds;
        for (const RecordingView::Box& box : view.boxes)
            kinds.push_back(box.kind);
        return kinds;
    }
    // Runs EnsureSampleRoot on a worker while this thread plays the timer until the worker is
    // done, or stops the download thread instead of serving. Returns the worker's error text.
    std::string EnsureFromWorker(bool serve)
    {
        std::atomic<bool> done{false};
        std::string error;
        std::thread worker([&] {
            error = ErrorText([&] { manager->EnsureSampleRoot(); });
            done = true;
        });
        if (!serve) {
            // Stops once the worker is waiting for its answer.
            while (waited.load() == 0)
                std::this_thread::yield();
            manager->downloadThread.stopCounter = 1;
        }
        while (!done) {
            if (serve)
                manager->ServeSampleRootRequest();
            std::this_thread::yield();
        }
        worker.join();
        return error;
    }

    CatalogTestEnvironment env;
    RecordingView view;
    std::string gpuFile;
    std::unique_ptr<GpuFileSampleRoot> setting;
    std::unique_ptr<Quarrios> manager;
    std::atomic<int64_t> waited{0};
    bool savedSilent = false;
};

TEST_F(SampleRootTest, GpuFileKeepsItsOtherSettings)
{
    EXPECT_EQ(U(setting->Get()), "");
    env.temp.Write("GPU.xml", "<GPU Enable=\"0\" FPS=\"30\" SampleRoot=\"/old\"/>");
    GpuFileSampleRoot fromFile(Y(gpuFile));
    EXPECT_EQ(U(fromFile.Get()), "/old");
    fromFile.Set(Y("/data/samples/"));
    fromFile.Save();
    EXPECT_EQ(U(fromFile.Get()), "/data/samples");

    YElement tree;
    tree.LoadFile(Y(gpuFile));
    EXPECT_EQ(U(tree.GetName()), "GPU");
    EXPECT_EQ(U(tree.GetAttributeText("Enable")), "0");
    EXPECT_EQ(U(tree.GetAttributeText("FPS")), "30");
    EXPECT_EQ(U(tree.GetAttributeText("SampleRoot")), "/data/samples");
    EXPECT_EQ(U(GpuFileSampleRoot(Y(gpuFile)).Get()), "/data/samples");
}

TEST_F(SampleRootTest, ChoiceOnTheGuiThread)
{
    struct Case {
        const char* name;
        const char* answer;  // nullptr: cancelled
        bool gpuIsFolder;    // the save fails
        std::vector<std::string> boxes;
        bool chosen;
    } cases[] = {
        {"cancelled", nullptr, false, {"information", "directory"}, false},
        {"chosen", "/chosen", false, {"information", "directory"}, true},
        {"save fails", "/chosen", true, {"information", "directory", "error"}, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(gpuFile);
        if (c.gpuIsFolder)
            fs::create_directories(gpuFile);
        setting = std::make_unique<GpuFileSampleRoot>(Y(gpuFile));
        BindSampleRoot(setting.get());
        view.boxes.clear();
        view.directoryAnswers.clear();
        if (c.answer)
            view.directoryAnswers.push_back(Y(c.answer));

        const std::string error = ErrorText([&] { manager->EnsureSampleRoot(); });
        EXPECT_EQ(error, c.chosen ? "" : "Sample root folder needs to be specified first.") << c.name;
        EXPECT_EQ(BoxKinds(), c.boxes) << c.name;
        ASSERT_GE(view.boxes.size(), 2u);
        EXPECT_EQ(view.boxes[0].content, U(SampleRootInformation));
        EXPECT_TRUE(view.boxes[0].styled) << "the information is mark-up";
        EXPECT_EQ(view.boxes[1].content, "SampleRoot");
        EXPECT_EQ(view.boxes[1].title, "Select sample root path");
        EXPECT_EQ(U(setting->Get()), c.chosen ? "/chosen" : "") << c.name;
        EXPECT_EQ(fs::is_regular_file(gpuFile), c.chosen && !c.gpuIsFolder) << c.name;

        // Once set, nothing more is shown; unset, the next call asks again.
        view.boxes.clear();
        ErrorText([&] { manager->EnsureSampleRoot(); });
        EXPECT_EQ(view.boxes.size(), c.chosen ? 0u : 2u) << c.name;
    }
}

TEST_F(SampleRootTest, WorkerHandsTheChoiceToTheTimer)
{
    view.directoryAnswers.push_back(Y("/from/timer"));
    EXPECT_EQ(EnsureFromWorker(true), "");
    EXPECT_EQ(U(setting->Get()), "/from/timer");
    EXPECT_EQ(BoxKinds(), (std::vector<std::string>{"information", "directory"}));
    EXPECT_TRUE(fs::is_regular_file(gpuFile));
    EXPECT_EQ(manager->sampleRootRequest.load(), 0);
}

TEST_F(SampleRootTest, StopWhileWaitingCountsAsNoFolderAndWithdrawsTheRequest)
{
    EXPECT_EQ(EnsureFromWorker(false), "Sample root folder needs to be specified first.");
    EXPECT_EQ(manager->sampleRootRequest.load(), 0);
    manager->ServeSampleRootRequest();
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(U(setting->Get()), "");
}

TEST_F(SampleRootTest, AnswerForAWithdrawnRequestIsDropped)
{
    // The worker gives up (and a newer request takes its place) while the window is open.
    class WithdrawingView : public RecordingView {
    public:
        YString ShowDirectoryWindow(const YString& name, const YString& title, const YString& initial) override
        {
            if (withdraw)
                withdraw();
            return RecordingView::ShowDirectoryWindow(name, title, initial);
        }
        std::function<void()> withdraw;
    } withdrawing;
    manager->BindView(&withdrawing);
    withdrawing.directoryAnswers.push_back(Y("/late"));
    withdrawing.withdraw = [&] {
        ScopedLock hold(manager->dialogLock);
        ++manager->sampleRootSerial;
    };
    {
        ScopedLock hold(manager->dialogLock);
        ++manager->sampleRootSerial;
        manager->sampleRootRequest = 1;
    }
    manager->ServeSampleRootRequest();
    EXPECT_EQ(manager->sampleRootReady.load(), 0);
    EXPECT_EQ(U(manager->sampleRootAnswer), "");
    // The user's choice itself is kept: the next request finds the root set.
    EXPECT_EQ(U(setting->Get()), "/late");
}

TEST_F(SampleRootTest, SilentRunAndSetRootNeverWait)
{
    LogCapture log;
    SilentRun = true;
    EXPECT_EQ(ErrorText([&] { manager->EnsureSampleRoot(); }), "Sample root folder needs to be specified first.");
    EXPECT_TRUE(log.Contains("Dialog not shown in silent mode: " + U(SampleRootInformation)));

    setting->Set(Y("/set"));
    SilentRun = false;
    std::string error;
    std::thread worker([&] { error = ErrorText([&] { manager->EnsureSampleRoot(); }); });
    worker.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(waited.load(), 0);
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_FALSE(fs::exists(gpuFile));
}

}  // namespace
