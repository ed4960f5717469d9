#pragma once
#include <curl/curl.h>

#include <memory>
#include <thread>

namespace kiosk {

// One transfer handed to the loop: the easy handle it drives and what to do
// when it has ended. finish runs on the loop thread, or on the thread that
// hands the transfer in when it ends before add() returns (a near server can
// answer that fast).
class CurlTransfer {
 public:
  virtual ~CurlTransfer() = default;
  virtual CURL* handle() const = 0;
  virtual void finish(CURLcode result) = 0;
};

// Drives any number of transfers with one curl multi handle, so a request in
// flight holds no thread of its own: add() sends at once on the caller's
// thread, and one loop thread waits on every socket and timeout. Transfers
// still running when the loop goes away are finished with
// CURLE_ABORTED_BY_CALLBACK.
class CurlLoop {
 public:
  CurlLoop();
  ~CurlLoop();
  CurlLoop(const CurlLoop&) = delete;
  CurlLoop& operator=(const CurlLoop&) = delete;

  // Thread-safe; also callable from inside a finish().
  void add(std::unique_ptr<CurlTransfer> transfer);

 private:
  struct State;
  static void run(std::shared_ptr<State> state);

  // Shared with the thread, which may outlive this object when the last
  // owner lets go from inside a finish() on the loop thread itself.
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace kiosk
