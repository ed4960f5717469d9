/*
 * Feeds page calls to command_dispatcher and checks which body ran, on which thread, and what
 * answer came back. Most tests combine three helpers: FakeBodies records the arguments,
 * HeldRuntime keeps spawned tasks until run_all(), and Answers collects replies under a lock. The
 * responders and fake bodies keep pointers to these helpers, so the helpers have to outlive the
 * calls made with them. The last tests switch to a real thread pool, where replies arrive from
 * other threads and have to be waited for.
 */
#include "app/dispatcher.hpp"

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/thread_pool_runtime.hpp"

namespace kiosk {
namespace {

// Holds spawned tasks until the test runs them, so a test can tell what
// happened at dispatch time from what happened inside the task.
class HeldRuntime final : public TaskRuntime {
 public:
  void spawn(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
  std::size_t pending() const { return tasks_.size(); }
  // Runs the tasks on the calling thread, oldest first, including those that are spawned while it
  // runs.
  void run_all() {
    while (!tasks_.empty()) {
      // The task leaves the queue before it runs, so it may spawn another without disturbing the
      // entry being executed.
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      task();
    }
  }

 private:
  // Tasks still here when the runtime is destroyed are dropped without running, which one of the
  // tests relies on.
  std::deque<std::function<void()>> tasks_;
};

// One reply: the result when ok is true, otherwise the error.
struct Answer {
  bool ok;
  Json value;
};

// Every answer a call received, from any thread.
class Answers {
 public:
  // The responder keeps a pointer to this object, so the object must stay in place and alive until
  // the last reply has arrived.
  Responder responder() {
    return [this](bool ok, Json value) {
      std::lock_guard lock(mutex_);
      // Appends without checking for an earlier reply, so a call answered twice shows up as two
      // entries.
      list_.push_back({ok, std::move(value)});
      arrived_.notify_all();
    };
  }
  // Returns a copy, so a test can inspect it while other threads may still add answers.
  std::vector<Answer> list() {
    std::lock_guard lock(mutex_);
    return list_;
  }
  // Waits for `count` answers; the limit only keeps a broken build from hanging.
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    // The predicate is checked before sleeping, so answers that came in earlier count. False means
    // that the limit passed first.
    return arrived_.wait_for(lock, std::chrono::seconds(20), [&] { return list_.size() >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Answer> list_;
};

// Bodies that record what reached them and answer with a fixed value.
struct FakeBodies {
  // Names in the order in which the bodies ran. There is no lock, as the fakes run on the test's
  // own thread under HeldRuntime.
  std::vector<std::string> calls;
  // An empty optional means that no body has set the value, which sets "not passed" apart from
  // "passed empty".
  std::optional<FetchDataAsyncInput> fetch_input;
  std::optional<std::string> token;
  std::optional<AuthInput> auth_input;
  std::optional<FaceAuthInput> face_input;
  std::optional<std::string> file_path;
  std::thread::id thermometer_thread;

  // Each lambda captures this object by pointer. The returned table may be copied or destroyed
  // freely, but the FakeBodies behind it must still exist when a body runs.
  CommandBodies bodies() {
    CommandBodies b;
    b.save = [this](FetchDataAsyncInput input, std::string t, BodyReply reply) {
      calls.push_back("save");
      fetch_input = std::move(input);
      token = std::move(t);
      reply(Json::parse(R"({"data":{"id":1}})"));
    };
    b.get = [this](FetchDataAsyncInput input, BodyReply reply) {
      calls.push_back("get");
      fetch_input = std::move(input);
      reply(Json::parse(R"({"data":[]})"));
    };
    b.remove = [this](FetchDataAsyncInput input, std::string t, BodyReply reply) {
      // Recorded under the command name "delete", not the member name "remove", because a test
      // compares the entry with the name it dispatched.
      calls.push_back("delete");
      fetch_input = std::move(input);
      token = std::move(t);
      // An error instead of a Json value; the tests expect it as an answer with ok false and this
      // text.
      reply(fail("Failed to delete data from Strapi: 404"));
    };
    b.authenticate = [this](AuthInput input, BodyReply reply) {
      calls.push_back("authenticate");
      auth_input = std::move(input);
      reply(Json::parse(R"({"jwt":"j"})"));
    };
    b.face_authenticate = [this](FaceAuthInput input, BodyReply reply) {
      calls.push_back("face_authenticate");
      face_input = std::move(input);
      reply(fail("Face not recognized"));
    };
    // The scale and thermometer bodies return their result directly, while the others get a reply
    // object that they may call later.
    b.get_scale_weight = [this]() -> Result<float> {
      calls.push_back("get_scale_weight");
      // Chosen because 0.1f has no exact binary form: widened to double it prints as
      // 0.10000000149011612, so the output shows whether the value was kept as a float.
      return 0.1f;
    };
    b.tare_scale = [this]() -> Result<float> {
      calls.push_back("tare_scale");
      return fail("Failed to open port.");
    };
    b.get_thermometer_data = [this](const std::string& path) -> Result<Json> {
      calls.push_back("get_thermometer_data");
      file_path = path;
      // Lets a test prove that the body ran on the thread that dispatched the call.
      thermometer_thread = std::this_thread::get_id();
      return Json::parse(R"({"datetime":"2026-01-02 03:04:05","temperature":21.5,"humidity":40})");
    };
    return b;
  }
};

// Builds a call whose reply goes to the given Answers. Empty args stand for a payload that was not
// JSON.
PageCall call(std::string command, std::optional<Json> args, Answers& answers) {
  return PageCall{std::move(command), std::move(args), answers.responder()};
}

// The arguments would satisfy the real commands, so a refusal can only come from the name. The
// list holds wrong case, stray spaces, a trailing newline, a shortened name, and "remove", which
// is the name of a body and not of a command.
TEST(Dispatcher, LeavesNamesItDoesNotKnowUnhandledAndRunsNothing) {
  for (const char* name :
       {"Get", "get ", " get", "GET", "save\n", "tare", "get_thermometer_data ", "", "plugin:app|version", "remove"}) {
    FakeBodies fake;
    HeldRuntime runtime;
    Answers answers;
    EXPECT_FALSE(command_dispatcher(
        call(name, Json::parse(R"({"input":{"entity":"kits"},"token":"t","filePath":"/x"})"), answers), fake.bodies(),
        runtime))
        << name;
    // Runs anything that was spawned by mistake, so that it would show up in the recorded calls.
    runtime.run_all();
    EXPECT_EQ(runtime.pending(), 0u);
    EXPECT_TRUE(fake.calls.empty()) << name;
    EXPECT_TRUE(answers.list().empty()) << name;
  }
  EXPECT_EQ(command_not_found("Get"), "Command Get not found");
}

// One faulty payload with the complete error text expected for it.
struct ArgumentCase {
  const char* command;
  std::optional<const char*> args;  // nullopt: a bytes payload
  const char* error;
};

class ArgumentErrors : public ::testing::TestWithParam<ArgumentCase> {};

// Bad arguments still count as handled: the dispatcher returns true and the error goes to the page
// as the only answer.
TEST_P(ArgumentErrors, AnswerTheShellsTextAndRunNoBody) {
  const auto& c = GetParam();
  FakeBodies fake;
  HeldRuntime runtime;
  Answers answers;
  std::optional<Json> args;
  if (c.args) args = Json::parse(*c.args);
  ASSERT_TRUE(command_dispatcher(call(c.command, args, answers), fake.bodies(), runtime));
  // Makes the check independent of whether the error is answered at dispatch or inside a task.
  runtime.run_all();
  EXPECT_TRUE(fake.calls.empty());
  auto list = answers.list();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].ok);
  EXPECT_EQ(list[0].value, Json(c.error));
}

// The texts are compared in full, so wording, quoting and the order of checks are all fixed. With
// "{}" save complains about input before token. An array has no keys, so it counts as lacking
// "input", and "filepath" does not match "filePath". 3.0 is refused where an integer is expected
// although its value is whole, and -1 is refused for the unsigned location of face_authenticate.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentErrors,
    ::testing::Values(
        ArgumentCase{"save", R"({"input":{"entity":"kits"}})",
                     "invalid args `token` for command `save`: command save missing required key token"},
        ArgumentCase{"save", "{}", "invalid args `input` for command `save`: command save missing required key input"},
        ArgumentCase{"save", R"({"input":{"entity":"kits"},"token":5})",
                     "invalid args `token` for command `save`: invalid type: integer `5`, expected a string"},
        ArgumentCase{"save", R"({"input":{"id":"1"},"token":"t"})",
                     "invalid args `input` for command `save`: missing field `entity`"},
        ArgumentCase{"delete", R"({"input":{"entity":"kits"},"token":null})",
                     "invalid args `token` for command `delete`: invalid type: null, expected a string"},
        ArgumentCase{"get", R"({"input":{"entity":"kits","id":5}})",
                     "invalid args `input` for command `get`: invalid type: integer `5`, expected a string"},
        ArgumentCase{"get", R"([{"entity":"kits"}])",
                     "invalid args `input` for command `get`: command get missing required key input"},
        ArgumentCase{"get", std::nullopt,
                     "invalid args `input` for command `get`: command get expected a value for key input "
                     "but the IPC call used a bytes payload"},
        ArgumentCase{"authenticate", R"({"input":{"identifier":"a","password":"p","location":3.0}})",
                     "invalid args `input` for command `authenticate`: invalid type: floating point "
                     "`3.0`, expected i64"},
        ArgumentCase{"face_authenticate", R"({"input":{"descriptor":[],"location":-1}})",
                     "invalid args `input` for command `face_authenticate`: invalid value: integer "
                     "`-1`, expected u64"},
        ArgumentCase{"get_thermometer_data", R"({"filePath":5})",
                     "invalid args `filePath` for command `get_thermometer_data`: invalid type: integer "
                     "`5`, expected a string"},
        ArgumentCase{"get_thermometer_data", R"({"filepath":"/x"})",
                     "invalid args `filePath` for command `get_thermometer_data`: command "
                     "get_thermometer_data missing required key filePath"},
        ArgumentCase{"get_thermometer_data", std::nullopt,
                     "invalid args `filePath` for command `get_thermometer_data`: command "
                     "get_thermometer_data expected a value for key filePath but the IPC call used a "
                     "bytes payload"}));

// Splits each call in two: after dispatch one task is waiting and nothing has run, and after
// run_all() the matching body has run once and one answer is there.
TEST(Dispatcher, SpawnsTheSevenTaskCommandsAndAnswersOnlyWhenTheTaskRuns) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"save", R"({"input":{"entity":"kits"},"token":"t"})"},
      {"get", R"({"input":{"entity":"kits"}})"},
      {"delete", R"({"input":{"entity":"kits"},"token":"t"})"},
      {"authenticate", R"({"input":{"identifier":"a","password":"p","location":1}})"},
      {"face_authenticate", R"({"input":{"descriptor":[],"location":1}})"},
      {"get_scale_weight", "{}"},
      {"tare_scale", "{}"},
  };
  for (const auto& [name, args] : cases) {
    FakeBodies fake;
    HeldRuntime runtime;
    Answers answers;
    ASSERT_TRUE(command_dispatcher(call(name, Json::parse(args), answers), fake.bodies(), runtime));
    EXPECT_EQ(runtime.pending(), 1u) << name;
    EXPECT_TRUE(fake.calls.empty()) << name;
    EXPECT_TRUE(answers.list().empty()) << name;
    runtime.run_all();
    // Comparing with a one-element list also catches a second run or the wrong body.
    EXPECT_EQ(fake.calls, std::vector<std::string>{name});
    EXPECT_EQ(answers.list().size(), 1u) << name;
  }
}

// Three calls share one body table and one queue. HeldRuntime runs them in the order of dispatch,
// so the answers can be checked by position.
TEST(Dispatcher, PassesBackendRepliesAndErrorsThrough) {
  FakeBodies fake;
  HeldRuntime runtime;
  Answers answers;
  auto bodies = fake.bodies();
  command_dispatcher(call("save", Json::parse(R"({"token":"tok","input":{"entity":"kits","id":"3"}})"), answers),
                     bodies, runtime);
  command_dispatcher(call("delete", Json::parse(R"({"input":{"entity":"kits"},"token":"t2"})"), answers), bodies,
                     runtime);
  command_dispatcher(
      call("face_authenticate", Json::parse(R"({"input":{"descriptor":[0.5,1],"location":9}})"), answers), bodies,
      runtime);
  runtime.run_all();
  auto list = answers.list();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0].ok);
  EXPECT_EQ(list[0].value.dump(), R"({"data":{"id":1}})");
  EXPECT_FALSE(list[1].ok);
  EXPECT_EQ(list[1].value, Json("Failed to delete data from Strapi: 404"));
  // Delete ran after save and overwrote "tok" with its own token.
  EXPECT_EQ(fake.token, "t2");
  EXPECT_FALSE(list[2].ok);
  EXPECT_EQ(list[2].value, Json("Face not recognized"));
  ASSERT_TRUE(fake.face_input);
  // 0.5 and 1 are exact in binary, so comparing floats for equality works here. The integer 1 is
  // accepted as a float element.
  EXPECT_EQ(fake.face_input->descriptor, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_EQ(fake.face_input->location, 9u);
}

// The payload also holds the key "other", which no parameter uses; it must not cause an error.
TEST(Dispatcher, SaveHandsTheInputAndTokenToItsBody) {
  FakeBodies fake;
  HeldRuntime runtime;
  Answers answers;
  command_dispatcher(call("save", Json::parse(R"({"input":{"entity":"kits","id":"3","body":{"a":1}},
                                                  "token":"tok","other":1})"),
                          answers),
                     fake.bodies(), runtime);
  runtime.run_all();
  ASSERT_TRUE(fake.fetch_input);
  EXPECT_EQ(fake.fetch_input->entity, "kits");
  EXPECT_EQ(fake.fetch_input->id, "3");
  // The nested object has to arrive as JSON, not as text.
  EXPECT_EQ(fake.fetch_input->body, Json::parse(R"({"a":1})"));
  EXPECT_EQ(fake.token, "tok");
}

// Runs the same get twice, the second time with a token, and compares both the replies and the
// inputs that reached the body.
TEST(Dispatcher, GetWithAnExtraTokenBehavesLikeGet) {
  std::vector<Json> replies;
  std::vector<FetchDataAsyncInput> inputs;
  for (const char* args :
       {R"({"input":{"entity":"kits","id":"3"}})", R"({"input":{"entity":"kits","id":"3"},"token":"t"})"}) {
    FakeBodies fake;
    HeldRuntime runtime;
    Answers answers;
    ASSERT_TRUE(command_dispatcher(call("get", Json::parse(args), answers), fake.bodies(), runtime));
    runtime.run_all();
    ASSERT_EQ(answers.list().size(), 1u);
    EXPECT_TRUE(answers.list()[0].ok);
    replies.push_back(answers.list()[0].value);
    ASSERT_TRUE(fake.fetch_input);
    inputs.push_back(*fake.fetch_input);
    // The get body has no token parameter, so a value here would mean that a different body had
    // run.
    EXPECT_FALSE(fake.token);
  }
  EXPECT_EQ(replies[0], replies[1]);
  EXPECT_EQ(inputs[0].entity, inputs[1].entity);
  EXPECT_EQ(inputs[0].id, inputs[1].id);
}

// A location of -1 is valid here, while the argument cases above refuse the same number for
// face_authenticate.
TEST(Dispatcher, AuthenticateReadsASignedLocation) {
  FakeBodies fake;
  HeldRuntime runtime;
  Answers answers;
  command_dispatcher(
      call("authenticate", Json::parse(R"({"input":{"identifier":"ana","password":"pw","location":-1}})"), answers),
      fake.bodies(), runtime);
  runtime.run_all();
  ASSERT_TRUE(fake.auth_input);
  EXPECT_EQ(fake.auth_input->identifier, "ana");
  EXPECT_EQ(fake.auth_input->password, "pw");
  EXPECT_EQ(fake.auth_input->location, -1);
  ASSERT_EQ(answers.list().size(), 1u);
  EXPECT_EQ(answers.list()[0].value.dump(), R"({"jwt":"j"})");
}

// Covers arguments of the wrong type, a JSON null and a payload that is not JSON. None of them may
// produce an argument error, because these commands take no parameters.
TEST(Dispatcher, ScaleCommandsIgnoreTheirArgumentsAndAnswerShortestFloats) {
  for (std::optional<Json> args : {std::optional<Json>(Json::parse(R"({"input":5,"token":[]})")),
                                   std::optional<Json>(Json::parse("null")), std::optional<Json>()}) {
    FakeBodies fake;
    HeldRuntime runtime;
    Answers answers;
    auto bodies = fake.bodies();
    ASSERT_TRUE(command_dispatcher(call("get_scale_weight", args, answers), bodies, runtime));
    ASSERT_TRUE(command_dispatcher(call("tare_scale", args, answers), bodies, runtime));
    runtime.run_all();
    auto list = answers.list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].ok);
    // The shortest text that reads back as the same float; going through double would give
    // 0.10000000149011612.
    EXPECT_EQ(list[0].value.dump(), "0.1");
    EXPECT_FALSE(list[1].ok);
    EXPECT_EQ(list[1].value, Json("Failed to open port."));
  }
}

// There is no run_all() here: the answer has to be present as soon as the dispatcher returns.
TEST(Dispatcher, ThermometerRunsOnTheCallingThreadBeforeReturning) {
  FakeBodies fake;
  HeldRuntime runtime;
  Answers answers;
  ASSERT_TRUE(command_dispatcher(call("get_thermometer_data", Json::parse(R"({"filePath":"/var/log/t"})"), answers),
                                 fake.bodies(), runtime));
  // Shows that nothing was queued, so the recorded body call must have happened during dispatch.
  EXPECT_EQ(runtime.pending(), 0u);
  EXPECT_EQ(fake.thermometer_thread, std::this_thread::get_id());
  EXPECT_EQ(fake.file_path, "/var/log/t");
  auto list = answers.list();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].ok);
  // The keys are expected in the order in which the body wrote them; sorted by name, humidity
  // would come before temperature.
  EXPECT_EQ(list[0].value.dump(), R"({"datetime":"2026-01-02 03:04:05","temperature":21.5,"humidity":40})");
}

TEST(Dispatcher, ThermometerErrorsAreAnsweredAsText) {
  FakeBodies fake;
  auto bodies = fake.bodies();
  // Replaces one entry in this local table; the other bodies stay the fakes.
  bodies.get_thermometer_data = [](const std::string&) -> Result<Json> {
    return fail("No CSV files found in the directory");
  };
  HeldRuntime runtime;
  Answers answers;
  command_dispatcher(call("get_thermometer_data", Json::parse(R"({"filePath":"/x"})"), answers), bodies, runtime);
  auto list = answers.list();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].ok);
  EXPECT_EQ(list[0].value, Json("No CSV files found in the directory"));
}

// Bodies that misbehave must still leave exactly one answer.
TEST(Dispatcher, FaultyBodiesAnswerTheirCallExactlyOnce) {
  // A get body that breaks the reply contract, with the flag and a part of the text its single
  // answer must have.
  struct Case {
    const char* name;
    std::function<void(FetchDataAsyncInput, BodyReply)> get;
    bool ok;
    const char* value_contains;
  };
  // The first reply wins, whatever follows it: a later exception or second reply is ignored. A
  // thrown int carries no message, so its text stops after "unexpectedly". With never_replies the
  // body returns without using its reply, and the call must be answered all the same. The nullptr
  // makes an empty std::function, which throws when called.
  std::vector<Case> cases{
      {"throws", [](FetchDataAsyncInput, BodyReply) { throw std::runtime_error("boom"); }, false,
       "Command get failed unexpectedly: boom"},
      {"throws_a_non_exception", [](FetchDataAsyncInput, BodyReply) { throw 42; }, false,
       "Command get failed unexpectedly"},
      {"replies_then_throws",
       [](FetchDataAsyncInput, BodyReply reply) {
         reply(Json("first"));
         throw std::logic_error("late");
       },
       true, "first"},
      {"replies_twice",
       [](FetchDataAsyncInput, BodyReply reply) {
         reply(fail("first"));
         reply(Json("second"));
       },
       false, "first"},
      {"never_replies", [](FetchDataAsyncInput, BodyReply) {}, false, "Command get ended without an answer"},
      {"missing_body", nullptr, false, "Command get failed unexpectedly"},
  };
  for (const auto& c : cases) {
    FakeBodies fake;
    auto bodies = fake.bodies();
    bodies.get = c.get;
    HeldRuntime runtime;
    Answers answers;
    ASSERT_TRUE(
        command_dispatcher(call("get", Json::parse(R"({"input":{"entity":"kits"}})"), answers), bodies, runtime));
    runtime.run_all();
    auto list = answers.list();
    // Zero entries would leave the page waiting, and two would mean that a late reply got through.
    ASSERT_EQ(list.size(), 1u) << c.name;
    EXPECT_EQ(list[0].ok, c.ok) << c.name;
    EXPECT_NE(list[0].value.get<std::string>().find(c.value_contains), std::string::npos)
        << c.name << ": " << list[0].value;
  }
}

// The same guarantee on the direct path: the exception must not escape the dispatcher, and since
// the body runs during dispatch, the answer is there without run_all().
TEST(Dispatcher, ThrowingThermometerBodyStillAnswers) {
  FakeBodies fake;
  auto bodies = fake.bodies();
  // The return type has to be written out, as a lambda that only throws would be deduced as void
  // and not fit the entry.
  bodies.get_thermometer_data = [](const std::string&) -> Result<Json> { throw std::runtime_error("io"); };
  HeldRuntime runtime;
  Answers answers;
  EXPECT_TRUE(
      command_dispatcher(call("get_thermometer_data", Json::parse(R"({"filePath":"/x"})"), answers), bodies, runtime));
  auto list = answers.list();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value, Json("Command get_thermometer_data failed unexpectedly: io"));
}

// The answer must then come from the destruction of the task, since its body does not get to run.
TEST(Dispatcher, ACallWhoseTaskIsDroppedIsStillAnswered) {
  FakeBodies fake;
  Answers answers;
  {
    // Leaving this scope destroys the runtime with the task still queued. Answers is declared
    // outside, so it can still take the reply.
    HeldRuntime runtime;
    command_dispatcher(call("get", Json::parse(R"({"input":{"entity":"kits"}})"), answers), fake.bodies(), runtime);
  }
  auto list = answers.list();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].ok);
  EXPECT_TRUE(fake.calls.empty());
}

// The table is destroyed before the task runs, so the task needs its own copy of the body. The
// FakeBodies object lives on, because that copy still points to it.
TEST(Dispatcher, DoesNotNeedTheBodyTableAfterReturning) {
  FakeBodies fake;
  HeldRuntime runtime;
  Answers answers;
  {
    auto bodies = fake.bodies();
    command_dispatcher(call("get", Json::parse(R"({"input":{"entity":"kits"}})"), answers), bodies, runtime);
  }
  runtime.run_all();
  ASSERT_EQ(answers.list().size(), 1u);
  EXPECT_TRUE(answers.list()[0].ok);
}

// With real workers, a call held by its backend body does not hold back a
// later one, and its reply may come from any thread.
TEST(Dispatcher, AnswersInCompletionOrderOnAThreadPool) {
  std::mutex mutex;
  // Keeps the reply of the slow call after its body has returned, so the test decides when that
  // call is answered.
  std::optional<BodyReply> held;
  // Tells the test that the slow body has stored its reply. It can be set only once, which fits
  // the single slow call.
  std::promise<void> slow_started;
  CommandBodies bodies;
  bodies.get = [&](FetchDataAsyncInput input, BodyReply reply) {
    // Returning without a reply frees the worker while the call stays open, because the reply
    // object lives on in held.
    if (input.entity == "slow") {
      std::lock_guard lock(mutex);
      held = std::move(reply);
      slow_started.set_value();
      return;
    }
    reply(Json(input.entity));
  };
  Answers answers;
  // Declared after everything that the bodies and replies refer to, so it is destroyed before
  // them.
  ThreadPoolRuntime runtime(2);
  command_dispatcher(call("get", Json::parse(R"({"input":{"entity":"slow"}})"), answers), bodies, runtime);
  // Without this wait the fast call could be dispatched before the slow one was held, and the
  // order would prove nothing.
  ASSERT_EQ(slow_started.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  command_dispatcher(call("get", Json::parse(R"({"input":{"entity":"fast"}})"), answers), bodies, runtime);
  // At this point only the fast call can have answered, as the slow reply has not been used yet.
  ASSERT_TRUE(answers.wait_for(1));
  {
    std::lock_guard lock(mutex);
    ASSERT_TRUE(held);
    (*held)(Json("slow"));
  }
  // The slow reply came from the test's thread, outside the pool, and must still reach the same
  // Answers.
  ASSERT_TRUE(answers.wait_for(2));
  auto list = answers.list();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].value, Json("fast"));
  EXPECT_EQ(list[1].value, Json("slow"));
}

// Threads that answer from outside the runtime, as the network loop does; joined before the
// answers they write to are gone (a detached one could still be ending as the program exits).
class Repliers {
 public:
  // Joining under the lock cannot deadlock as long as the work does not call start() itself. No
  // other thread may call start() once destruction has begun.
  ~Repliers() {
    std::lock_guard lock(mutex_);
    for (auto& thread : threads_) thread.join();
  }
  void start(std::function<void()> work) {
    // The pool's workers call this at the same time, and the vector is not safe to grow from
    // several threads.
    std::lock_guard lock(mutex_);
    threads_.emplace_back(std::move(work));
  }

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

// Each call has its own id and its own Answers, so a reply that went to the wrong call would show
// up as a wrong number or a missing answer.
TEST(Dispatcher, ManyConcurrentCallsEachGetTheirOwnAnswer) {
  CommandBodies bodies;
  constexpr int kCalls = 200;
  // Created at full size at once: Answers holds a mutex and cannot be moved, and the responders
  // keep pointers to the elements.
  std::vector<Answers> answers(kCalls);
  Repliers repliers;
  bodies.get = [&repliers](FetchDataAsyncInput input, BodyReply reply) {
    // Input and reply move into the new thread, so the body returns at once and the reply comes
    // from outside the pool.
    repliers.start([input = std::move(input), reply = std::move(reply)] { reply(Json(*input.id)); });
  };
  // Declared last, so it stops before the repliers are joined.
  ThreadPoolRuntime runtime(4);
  for (int i = 0; i < kCalls; ++i) {
    // The nested braces build an object; for i = 7 it is {"input":{"entity":"kits","id":"7"}}.
    Json args{{"input", {{"entity", "kits"}, {"id", std::to_string(i)}}}};
    ASSERT_TRUE(command_dispatcher(call("get", args, answers[i]), bodies, runtime));
  }
  for (int i = 0; i < kCalls; ++i) {
    // The calls may finish in any order; waiting on each one in turn is enough, because early
    // answers stay in their list.
    ASSERT_TRUE(answers[i].wait_for(1)) << i;
    auto list = answers[i].list();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].value, Json(std::to_string(i)));
  }
}

}  // namespace
}  // namespace kiosk
