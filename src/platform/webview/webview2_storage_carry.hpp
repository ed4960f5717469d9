#pragma once
// The page's local storage, carried once from the origin earlier versions served the page from
// (`https://kiosk.localhost`) to today's: a kiosk updated from one of them keeps its settings and
// its session instead of opening at the settings screen. The runtime keeps each origin's storage
// apart and offers no call that moves it, so two small pages of the program's own carry it: one
// on the old origin posts its entries, one on today's writes them where it has none, then opens
// the page.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "platform/webview/webview2_callback.hpp"

namespace kiosk::webview {

inline constexpr std::string_view storage_carry_path = "/carry-storage";

class StorageCarry : public std::enable_shared_from_this<StorageCarry> {
 public:
  // Wanted once per user data folder where the runtime has already stored something (an earlier
  // version ran); a marker file in the folder says it is done.
  static std::shared_ptr<StorageCarry> for_data_folder(const std::wstring& data_folder);

  bool pending() const { return !done_; }
  // The address that starts it, on the old origin.
  static std::string start_uri();
  // The page that writes the carried entries, while it holds them: for `path` on today's origin.
  std::optional<std::string> page_for(std::string_view path);
  // Serves the old origin's page in `view` and takes its entries; `open_page` then navigates on.
  Result<void> follow(ICoreWebView2* view, const ComPtr<ICoreWebView2Environment>& environment);
  // The old page never posted (it could not load): given up for this start, tried at the next.
  void give_up() { done_ = true; }
  // Counts the heartbeats spent waiting; true once it has waited long enough.
  bool waited_long() { return ++waits_ > 2; }

 private:
  explicit StorageCarry(std::wstring marker) : marker_(std::move(marker)) {}
  void take(const std::string& entries_json);

  std::wstring marker_;
  bool done_ = false;
  int waits_ = 0;
  std::optional<std::string> entries_;  // the old origin's entries, until today's page has them
};

}  // namespace kiosk::webview
