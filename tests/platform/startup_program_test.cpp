/*
 * Runs the program's startup sequence with a fake window and checks the exit status, the error
 * text and the settings the window receives. The helper run() fills StartupParts, passes them to
 * run_program and gathers everything observable into a StartupRun. The context is built first and
 * the shell is made only if that succeeds, so a shell count of zero shows that startup stopped
 * before any window.
 */
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "app/startup_program.hpp"
#include "platform/webview/app_origin.hpp"

namespace kiosk {
namespace {

// Counts spawned tasks and drops them, so no background work runs during these tests.
class NoRuntime final : public TaskRuntime {
 public:
  void spawn(std::function<void()>) override { ++spawned; }
  int spawned = 0;
};

// Stands in for the window: records what it was asked to show.
class FakeShell final : public webview::WebShell {
 public:
  // Both pointers are borrowed and written during run(), so their targets must outlive the shell.
  explicit FakeShell(Result<void> outcome, webview::WindowOptions* seen, webview::SchemeResponse* root)
      : outcome_(std::move(outcome)), seen_(seen), root_(root) {}
  // Records the options and the page served for "/" before returning, so they are filled in even
  // when the outcome is a failure. It returns at once, with no event loop.
  Result<void> run(const webview::WindowOptions& options, webview::ShellHooks hooks) override {
    *seen_ = options;
    *root_ = hooks.serve("/");
    return outcome_;
  }

 private:
  Result<void> outcome_;
  webview::WindowOptions* seen_;
  webview::SchemeResponse* root_;
};

struct StartupRun {
  int status;
  std::string errors;
  webview::WindowOptions window;
  webview::SchemeResponse root;
  // Counts calls to make_shell, not successful runs.
  int shells = 0;
};

// The defaults describe a production start: normal stack size, no development features, page
// served by the program itself.
StartupRun run(std::function<AppContext()> build, Result<void> shell_outcome, std::size_t stack = context_stack_bytes,
               bool development = false, bool page_from_dev_server = false) {
  // Value-initialised, so the status and window fields hold defined values even if no shell is
  // ever made.
  StartupRun result{};
  // A real FILE is needed because run_program writes its errors to a stream; the temporary file
  // vanishes when closed.
  std::FILE* errors = std::tmpfile();
  NoRuntime runtime;
  const StartupParts parts{.build_context = std::move(build),
                           .make_shell = [&]() -> std::unique_ptr<webview::WebShell> {
                             ++result.shells;
                             return std::make_unique<FakeShell>(shell_outcome, &result.window, &result.root);
                           },
                           .context_stack = stack,
                           .development = development,
                           .page_from_dev_server = page_from_dev_server};
  result.status = run_program(parts, runtime, CommandBodies{}, errors);
  // Moves back to the start, and is also required between writing and reading the same stream.
  std::rewind(errors);
  // Each read takes at most 4095 characters; the loop joins the pieces, so longer output is kept
  // whole.
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, errors)) result.errors += buffer;
  std::fclose(errors);
  return result;
}

TEST(Startup, OpensTheMainWindowWithTheManifestSettings) {
  const StartupRun r = run(app_context, Result<void>{});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.window.label, "main");
  EXPECT_EQ(r.window.title, "velmora-kelto");
  EXPECT_EQ(r.window.width, 800);
  EXPECT_EQ(r.window.height, 600);
  EXPECT_TRUE(r.window.fullscreen);
  EXPECT_EQ(r.window.page, "index.html");
  EXPECT_EQ(r.window.icon_size, 32);
  // 32 by 32 pixels at 4 bytes each make 4096 bytes.
  EXPECT_EQ(r.window.icon_rgba.size(), 4096u);
  EXPECT_EQ(r.window.storage_name, "velmora-kelto");
  EXPECT_EQ(r.root.content_type, "text/html");
  EXPECT_NE(r.root.body.find("id=\"root\""), std::string::npos);
}

TEST(Startup, OnlyADevelopmentBuildGetsTheStandInCameraAndThePageConsole) {
  const StartupRun production = run(app_context, Result<void>{});
  EXPECT_FALSE(production.window.stand_in_cameras);
  EXPECT_FALSE(production.window.page_console_to_stdout);
  const StartupRun development = run(app_context, Result<void>{}, context_stack_bytes, true);
  EXPECT_TRUE(development.window.stand_in_cameras);
  EXPECT_TRUE(development.window.page_console_to_stdout);
}

TEST(Startup, OnlyABuildForTheDevelopmentServerLoadsItsPage) {
  EXPECT_FALSE(run(app_context, Result<void>{}).window.page_from_dev_server);
  // The development flag alone does not switch the page source; that takes the separate last
  // argument.
  EXPECT_FALSE(run(app_context, Result<void>{}, context_stack_bytes, true).window.page_from_dev_server);
  EXPECT_TRUE(run(app_context, Result<void>{}, context_stack_bytes, true, true).window.page_from_dev_server);
  // The manifest's development address is the one the shell loads.
  EXPECT_EQ(app_context().config.dev_url, webview::dev_server_uri());
}

TEST(Startup, AContextThatThrowsStopsTheProgramBeforeAnyWindow) {
  const StartupRun r =
      run([]() -> AppContext { throw std::runtime_error("the asset table has no /index.html"); }, Result<void>{});
  EXPECT_EQ(r.status, 101);
  // The exception's own text comes first, then the fixed line about the context.
  EXPECT_EQ(r.errors,
            "the asset table has no /index.html\n"
            "generated application context panicked during creation\n");
  EXPECT_EQ(r.shells, 0);
}

TEST(Startup, AContextThreadThatCannotStartStopsTheProgram) {
  // Half of the address range cannot be reserved as a stack, so the thread fails to start and the
  // context is never built.
  const StartupRun r = run(app_context, Result<void>{}, SIZE_MAX / 2);
  EXPECT_EQ(r.status, 101);
  // Only the prefix is compared, because the reason after it comes from the system.
  EXPECT_TRUE(r.errors.starts_with("unable to create thread with 8MiB stack: ")) << r.errors;
  EXPECT_EQ(r.shells, 0);
}

TEST(Startup, AShellThatFailsStopsTheProgramWithItsError) {
  const StartupRun r = run(app_context, fail("cannot open the display"));
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.errors, "error while building the application: cannot open the display\n");
}

TEST(Startup, TheContextCarriesTheManifest) {
  const AppContext context = app_context();
  EXPECT_EQ(context.config.identifier, "com.velmora.kelto");
  EXPECT_EQ(context.config.version, "2.1.1");
  // Asserted, so a manifest without exactly one window ends the test here.
  ASSERT_EQ(context.config.windows.size(), 1u);
  EXPECT_EQ(context.config.updater.install_mode, "passive");
  EXPECT_EQ(context.config.updater.endpoints.size(), 1u);
  EXPECT_EQ(context.config.updater.current_version, "2.1.1");
  EXPECT_EQ(context.assets.global_script_hashes.size(), 1u);
  EXPECT_TRUE(context.assets.page_script_hashes.empty());
  EXPECT_EQ(context.package.name, "velmora-kelto");
  EXPECT_EQ(context.package.authors, "you");
}

}  // namespace
}  // namespace kiosk
