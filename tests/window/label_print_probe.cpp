// Test-only host: the product's page in the real web-view shell, with stand-in command bodies
// that know two kits, and a driver script that takes the first through an inspection to the label
// print. The shell is told to print to a PDF file; this host answers each system print dialog,
// once GTK's file printer is chosen in it, with the next of ANSWERS ("print" or "cancel",
// comma-separated; "print" once the list is used up).
//   kiosk-print-probe DATA_DIR PDF_PATH [ANSWERS]
// Prints "step ...", "call NAME", "save JSON" and "print dialog ..." lines; runs until stopped.
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/assets/asset_server.hpp"
#include "app/assets/asset_table.hpp"
#include "app/startup_page_calls.hpp"
#include "app/thread_pool_runtime.hpp"
#include "platform/webview/web_shell.hpp"

namespace {

using namespace kiosk;

constexpr const char* driver_path = "/__print_driver.js";

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

const Json kit = {
    {"id", 1},
    {"name", "Kit Laparoscopia"},
    {"barcode", "76656c6d00000001"},
    {"finalWeight", 4.2},
    {"hasWeightDivergence", false},
    {"location", {{"id", 1}, {"name", "Cleaning"}}},
    {"status", {{"id", 8}, {"label", "Inicial"}}},
    {"kitItems", Json::array({{{"id", 1}, {"name", "Pinça Kelly"}, {"weight", 0.12}},
                              {{"id", 2}, {"name", "Caixa metálica"}, {"weight", 1.5}}})},
};

const Json next_kit = {
    {"id", 2},
    {"name", "Kit Ortopedia"},
    {"barcode", "76656c6d00000002"},
    {"finalWeight", 3.1},
    {"hasWeightDivergence", false},
    {"location", {{"id", 1}, {"name", "Cleaning"}}},
    {"status", {{"id", 8}, {"label", "Inicial"}}},
    {"kitItems", Json::array({{{"id", 3}, {"name", "Afastador Farabeuf"}, {"weight", 0.4}}})},
};

// A saved kit as the service answers it, with the field it changed populated.
Json saved_kit(const Json& body) {
  static const std::map<int, std::string> statuses = {{4, "Esterilização"}, {8, "Inicial"}, {9, "Inspeção"}};
  static const std::map<int, std::string> places = {{1, "Cleaning"}, {2, "Inspection"}};
  Json data = {{"id", 1}};
  if (body.is_object() && body.contains("status") && body["status"].is_number_integer()) {
    const int id = body["status"].get<int>();
    data["status"] = {{"id", id}, {"label", statuses.contains(id) ? statuses.at(id) : "?"}};
  }
  if (body.is_object() && body.contains("location") && body["location"].is_number_integer()) {
    const int id = body["location"].get<int>();
    data["location"] = {{"id", id}, {"name", places.contains(id) ? places.at(id) : "?"}};
  }
  return data;
}

Json list_of(Json records) {
  const auto total = static_cast<int>(records.size());
  return {
      {"data", std::move(records)},
      {"meta", {{"pagination", {{"page", 1}, {"pageSize", 25}, {"pageCount", total > 0 ? 1 : 0}, {"total", total}}}}}};
}

CommandBodies stand_in_bodies() {
  CommandBodies bodies;
  bodies.get = [](FetchDataAsyncInput input, BodyReply reply) {
    if (input.entity == "config") {
      reply(Json{{"data", {{"id", 1}, {"kit_hours_availability", 2}, {"schedule_minimum_interval", 30}}}});
    } else if (input.entity == "kits" && input.params &&
               input.params->find("filters[barcode]=76656c6d00000001") != std::string::npos) {
      reply(list_of(Json::array({kit})));
    } else if (input.entity == "kits" && input.params &&
               input.params->find("filters[barcode]=76656c6d00000002") != std::string::npos) {
      reply(list_of(Json::array({next_kit})));
    } else {
      reply(list_of(Json::array()));
    }
  };
  bodies.save = [](FetchDataAsyncInput input, std::string, BodyReply reply) {
    Json saved = {{"id", input.id.value_or("")}, {"body", input.body.value_or(Json())}};
    say("save " + saved.dump());
    reply(Json{{"data", saved_kit(input.body.value_or(Json()))}});
  };
  bodies.get_scale_weight = []() -> Result<float> { return 4.2f; };
  bodies.tare_scale = []() -> Result<float> { return 0.0f; };
  return bodies;
}

// The product's index page, with the driver loaded before the page's own script.
std::string index_with_driver() {
  std::string page = serve_asset("/index.html").body;
  const std::string tag = std::string("<script src=\"") + driver_path + "\"></script>\n";
  const auto at = page.find("<script");
  page.insert(at == std::string::npos ? page.size() : at, tag);
  return page;
}

std::vector<std::string> dialog_answers;

// Answers the print dialog a moment after it shows GTK's file printer as chosen, so that the
// test can see it on the screen first.
gboolean answer_print_dialog(gpointer) {
  static int seen_for = 0;
  static std::size_t answered = 0;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    // Printing again to the same file: GTK asks whether to replace it.
    if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      say("print dialog replaces the file");
      gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_ACCEPT);
      continue;
    }
    if (!GTK_IS_PRINT_UNIX_DIALOG(item->data) || !gtk_widget_get_visible(GTK_WIDGET(item->data))) continue;
    // Answered already, and closing.
    if (g_object_get_data(G_OBJECT(item->data), "probe-answered") != nullptr) continue;
    auto* dialog = GTK_PRINT_UNIX_DIALOG(item->data);
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
    if (printer == nullptr || std::string(gtk_printer_get_name(printer)) != "Print to File") continue;
    if (seen_for++ == 0) say("print dialog shown with the file printer");
    if (seen_for > 6) {
      seen_for = 0;
      const bool cancel = answered < dialog_answers.size() && dialog_answers[answered] == "cancel";
      ++answered;
      g_object_set_data(G_OBJECT(dialog), "probe-answered", GINT_TO_POINTER(1));
      say(cancel ? "print dialog cancelled" : "print dialog confirmed");
      // From a source of its own: GTK may open a question of its own inside the response, which
      // this timer must still be free to answer.
      struct Response {
        GtkDialog* dialog;
        int response;
      };
      g_idle_add_full(
          G_PRIORITY_DEFAULT,
          [](gpointer data) {
            auto* r = static_cast<Response*>(data);
            gtk_dialog_response(r->dialog, r->response);
            return G_SOURCE_REMOVE;
          },
          new Response{GTK_DIALOG(dialog), cancel ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK},
          [](gpointer data) { delete static_cast<Response*>(data); });
    }
  }
  g_list_free(windows);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: kiosk-print-probe DATA_DIR PDF_PATH [ANSWERS]\n");
    return 2;
  }
  if (argc == 4) {
    std::stringstream answers(argv[3]);
    for (std::string answer; std::getline(answers, answer, ',');) dialog_answers.push_back(answer);
  }
  ThreadPoolRuntime runtime;
  const CommandBodies bodies = stand_in_bodies();
  const std::string driver = read_file(KIOSK_PRINT_DRIVER);
  const std::string index = index_with_driver();

  webview::ShellHooks hooks;
  hooks.serve = [&](std::string_view path) {
    if (path == driver_path) return webview::SchemeResponse{"text/javascript", driver};
    ServedAsset asset = serve_asset(path);
    if (asset.content_type.starts_with("text/html")) return webview::SchemeResponse{asset.content_type, index};
    return webview::SchemeResponse{std::move(asset.content_type), std::move(asset.body)};
  };
  hooks.on_call = [&](PageCall call) {
    if (call.command == "probe_step") {
      say("step " + call.args.value_or(Json()).value("step", std::string()));
      call.respond(true, Json());
      return;
    }
    say("call " + call.command);
    route_page_call(std::move(call), bodies, runtime);
  };
  hooks.on_ready = [] { g_timeout_add(250, answer_print_dialog, nullptr); };

  webview::WindowOptions options{.label = "main",
                                 .title = "kiosk-print-probe",
                                 .width = 1280,
                                 .height = 800,
                                 .fullscreen = true,
                                 .page = "index.html",
                                 .icon_rgba = assets::window_icon_rgba(),
                                 .icon_size = assets::window_icon_size,
                                 .storage_name = "velmora-kelto",
                                 .data_directory = argv[1],
                                 .page_console_to_stdout = true,
                                 .print_to_file = argv[2]};
  auto ran = webview::make_gtk_web_shell()->run(options, std::move(hooks));
  if (!ran) std::printf("shell failed: %s\n", ran.error().c_str());
  std::fflush(nullptr);
  std::_Exit(ran ? 0 : 1);
}
