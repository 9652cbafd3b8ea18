// `brevix --shorten-clipboard` is the one place where a person waits for a single answer: its
// service's runner is started as soon as the service is known, so the call never pays for it.
#include <gtest/gtest.h>

#include "ClipboardWork.h"
#include "FixtureFolder.h"
#include "ServiceContext.h"
#include "SettingsHome.h"
#include "SettingsStore.h"

namespace brevix::test {
namespace {

TEST(ClipboardShortening, TheFirstCallFindsItsRunnerStarted) {
    FixtureFolder folder;
    ForgetSettings();
    {
        SettingsStore store;
        UserSettings values = store.Values();
        values.customFolder = true;
        values.folder = folder.Path().toStdString();
        values.clipboardService = "alpha.dll";
        values.saveHistory = false;
        ASSERT_EQ(store.Save(values), SettingsStore::SaveOutcome::Saved);
    }
    ServiceContext services;
    const ClipboardAnswer answer = ShortenClipboardText(services, "看这个 http://a.example/x");
    // The fixture's answer is no short address: it is the failure's text, from the service.
    EXPECT_EQ(answer.status, kClipboardFailed);
    EXPECT_EQ(answer.body, "Alpha|0||http://a.example/x");
    EXPECT_EQ(services.ColdStarts(), 0u) << "the call had to start its runner itself";
    ForgetSettings();
}

}  // namespace
}  // namespace brevix::test
