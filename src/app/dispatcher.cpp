/*
 * Routes a page call by its command name to the body that does the work, and sees that the call
 * gets its answer. command_dispatcher moves the responder into a CallAnswer, has a task maker bind
 * the arguments and the body, and spawns the result on the runtime; the thermometer command runs
 * to its end before the dispatcher returns. Reply callbacks share the CallAnswer with their task,
 * so a backend body can answer long after its task has finished. An argument that cannot be read
 * refuses the call before the body starts.
 */
#include "app/dispatcher.hpp"

#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <utility>

#include "app/call_answer.hpp"
#include "common/json_float.hpp"
#include "gateway/records.hpp"

namespace kiosk {

namespace {

using Args = std::optional<Json>;
using AnswerPtr = std::shared_ptr<CallAnswer>;

std::string argument_error(std::string_view command, std::string_view key, std::string_view detail) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(detail);
}

// The shell's rule for one argument: only the argument object's top-level keys
// count, and the value must read as the argument's record or text.
template <class T>
Result<T> extract(const Args& args, std::string_view command, std::string_view key, Result<T> (*read)(const Json&)) {
  const std::string cmd(command);
  const std::string k(key);
  // No JSON came at all. JSON that is not an object is reported further down as a missing key
  // instead.
  if (!args) {
    return fail(argument_error(
        command, key, "command " + cmd + " expected a value for key " + k + " but the IPC call used a bytes payload"));
  }
  if (!args->is_object() || !args->contains(k)) {
    return fail(argument_error(command, key, "command " + cmd + " missing required key " + k));
  }
  // A key that holds null counts as present, so it is the reader that decides whether null will
  // do.
  auto value = read(args->at(k));
  if (!value) return fail(argument_error(command, key, value.error()));
  return value;
}

// The callback owns a share of the answer, which keeps the call open while a body waits. If a body
// drops the callback without calling it, the last share goes and the CallAnswer destructor sends
// the error.
BodyReply reply_to(AnswerPtr answer) {
  return [answer = std::move(answer)](Result<Json> result) {
    if (result) {
      answer->succeed(std::move(*result));
    } else {
      answer->refuse(std::move(result.error()));
    }
  };
}

void answer_weight(CallAnswer& answer, Result<float> weight) {
  if (weight) {
    answer.succeed(json_float(*weight));
  } else {
    answer.refuse(std::move(weight.error()));
  }
}

// Runs one command's work; a body that throws still answers its call.
void guarded(CallAnswer& answer, const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    // If the body had already answered before it threw, CallAnswer ignores this refusal and the
    // page keeps the first answer.
    answer.refuse("Command " + answer.command() + " failed unexpectedly: " + e.what());
  } catch (...) {
    answer.refuse("Command " + answer.command() + " failed unexpectedly");
  }
}

// Each task copies only its own body, so it does not depend on the caller's
// table living on.
using TaskMaker = std::function<void()> (*)(Args args, const CommandBodies& bodies, AnswerPtr answer);

// Commands whose one argument is `input`.
template <class Input>
std::function<void()> input_task(std::string_view command, Result<Input> (*read)(const Json&),
                                 std::function<void(Input, BodyReply)> body, Args args, AnswerPtr answer) {
  // The arguments are read when the task runs, not when it is made. The command name is captured
  // as a view, so it must outlive the task; the makers below pass string literals.
  return [command, read, body = std::move(body), args = std::move(args), answer = std::move(answer)] {
    auto input = extract(args, command, "input", read);
    if (!input) return answer->refuse(std::move(input.error()));
    body(std::move(*input), reply_to(answer));
  };
}

// Commands that take `input`, then the session `token`.
std::function<void()> input_token_task(std::string_view command,
                                       std::function<void(FetchDataAsyncInput, std::string, BodyReply)> body, Args args,
                                       AnswerPtr answer) {
  return [command, body = std::move(body), args = std::move(args), answer = std::move(answer)] {
    // The input is read before the token, so when both are bad the page is told about the input.
    auto input = extract(args, command, "input", read_fetch_input);
    if (!input) return answer->refuse(std::move(input.error()));
    auto token = extract(args, command, "token", read_text_value);
    if (!token) return answer->refuse(std::move(token.error()));
    body(std::move(*input), std::move(*token), reply_to(answer));
  };
}

std::function<void()> save_task(Args args, const CommandBodies& bodies, AnswerPtr answer) {
  return input_token_task("save", bodies.save, std::move(args), std::move(answer));
}

std::function<void()> get_task(Args args, const CommandBodies& bodies, AnswerPtr answer) {
  return input_task<FetchDataAsyncInput>("get", read_fetch_input, bodies.get, std::move(args), std::move(answer));
}

std::function<void()> delete_task(Args args, const CommandBodies& bodies, AnswerPtr answer) {
  // The page's name for this command is a C++ keyword, so the body's field is called remove.
  return input_token_task("delete", bodies.remove, std::move(args), std::move(answer));
}

std::function<void()> authenticate_task(Args args, const CommandBodies& bodies, AnswerPtr answer) {
  return input_task<AuthInput>("authenticate", read_auth_input, bodies.authenticate, std::move(args),
                               std::move(answer));
}

std::function<void()> face_authenticate_task(Args args, const CommandBodies& bodies, AnswerPtr answer) {
  return input_task<FaceAuthInput>("face_authenticate", read_face_auth_input, bodies.face_authenticate, std::move(args),
                                   std::move(answer));
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): every task maker has the table's one signature
std::function<void()> scale_weight_task(Args, const CommandBodies& bodies, AnswerPtr answer) {
  // The command takes no arguments, so whatever the page sent along is ignored, not refused. The
  // body returns its weight directly, so the answer is given before the task ends.
  return [body = bodies.get_scale_weight, answer = std::move(answer)] { answer_weight(*answer, body()); };
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): every task maker has the table's one signature
std::function<void()> tare_scale_task(Args, const CommandBodies& bodies, AnswerPtr answer) {
  return [body = bodies.tare_scale, answer = std::move(answer)] { answer_weight(*answer, body()); };
}

// The name is matched exactly. For commands with arguments the maker repeats it as a literal for
// its error messages, so the two must be changed together.
struct TaskCommand {
  std::string_view name;
  TaskMaker make;
};

// Matched in this order; the thermometer command comes last.
constexpr std::array<TaskCommand, 7> kTaskCommands{{
    {"save", save_task},
    {"get", get_task},
    {"delete", delete_task},
    {"authenticate", authenticate_task},
    {"face_authenticate", face_authenticate_task},
    {"get_scale_weight", scale_weight_task},
    {"tare_scale", tare_scale_task},
}};

// Kept out of the task table because that table's commands are all spawned, while this one runs on
// the caller's thread.
constexpr std::string_view kThermometerCommand = "get_thermometer_data";

// Works on references to the arguments and bodies without copying them, which holds because it
// finishes before the dispatcher returns.
void read_thermometer(const Args& args, const CommandBodies& bodies, CallAnswer& answer) {
  auto path = extract(args, kThermometerCommand, "filePath", read_text_value);
  if (!path) return answer.refuse(std::move(path.error()));
  auto reading = bodies.get_thermometer_data(*path);
  if (reading) {
    answer.succeed(std::move(*reading));
  } else {
    answer.refuse(std::move(reading.error()));
  }
}

}  // namespace

std::string command_not_found(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

// True means the name was known, even when the call was then refused for bad arguments. False
// means nothing was answered here; the call is taken by value, so a caller that wants to answer an
// unknown command needs its own copy of the responder.
bool command_dispatcher(PageCall call, const CommandBodies& bodies, TaskRuntime& runtime) {
  for (const auto& command : kTaskCommands) {
    if (call.command != command.name) continue;
    auto answer = std::make_shared<CallAnswer>(std::string(command.name), std::move(call.respond));
    auto task = command.make(std::move(call.args), bodies, answer);
    // The wrapper keeps its own share of the answer because guarded needs it when the task throws.
    // Should the task be destroyed without running, the last share goes with it and the page still
    // gets an error.
    runtime.spawn([task = std::move(task), answer = std::move(answer)] { guarded(*answer, task); });
    return true;
  }
  if (call.command == kThermometerCommand) {
    // A local object is enough here: the body returns its result and takes no reply callback, so
    // nothing needs the answer afterwards.
    CallAnswer answer(std::string(kThermometerCommand), std::move(call.respond));
    guarded(answer, [&] { read_thermometer(call.args, bodies, answer); });
    return true;
  }
  return false;
}

}  // namespace kiosk
