/*
 * Checks that changes survive when their process gets no chance to clean up. A forked child edits
 * the store and sends one byte through a pipe; the parent waits for that byte, kills and reaps the
 * child, then reopens the file.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include <gtest/gtest.h>

#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/temp_dir.h"

namespace engine {
namespace {

using prefs_test::TempDir;

// Child side: touches only the store and never returns into the test runner. It signals once
// its last call has returned, then waits to be killed.
[[noreturn]] void ChangeStoreThenWaitForKill(const std::filesystem::path& file, int doneFd) {
    std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenFile(file);
    // _exit skips the exit handlers and stdio buffers inherited from the test runner; the code
    // shows up in the parent's status message.
    if (!store->IsPersistent()) _exit(2);
    store->SetInt("Currency", 6500);
    store->SetFloat("MasterVolume", 0.25f);
    store->SetString("PlayerName", "Kit");
    store->SetInt("Currency", 7000);
    store->DeleteKey("Doomed");
    const char done = 1;
    if (write(doneFd, &done, 1) != 1) _exit(3);
    for (;;) pause();
}

TEST(PreferenceStore, KeepsChangesWhenTheProcessIsKilledRightAfter) {
    TempDir dir;
    const auto file = dir.Path() / "preferences.db";
    // The temporary store closes at the end of this statement, so no SQLite connection is carried
    // across fork.
    PreferenceStore::OpenFile(file)->SetInt("Doomed", 1);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(fds[0]);
        ChangeStoreThenWaitForKill(file, fds[1]);
    }
    // With this end still open, the read below would hang if the child exited early; closed, it
    // returns 0.
    close(fds[1]);
    char done = 0;
    const ssize_t got = read(fds[0], &done, 1);
    // Killed and reaped before `got` is checked, so a failed check leaves no child behind.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(fds[0]);
    ASSERT_EQ(got, 1) << "the child ended before finishing its changes, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    auto store = PreferenceStore::OpenFile(file);
    EXPECT_EQ(store->GetInt("Currency"), 7000);
    EXPECT_EQ(store->GetFloat("MasterVolume"), 0.25f);
    EXPECT_EQ(store->GetString("PlayerName"), "Kit");
    EXPECT_FALSE(store->HasKey("Doomed"));
}

}  // namespace
}  // namespace engine
