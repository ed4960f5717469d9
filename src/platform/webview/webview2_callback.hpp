#pragma once
// The WebView2 runtime reports events and completions to handler objects (COM interfaces with one
// Invoke method of two arguments); this adapts a function to any of them.
#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

#include <wrl/client.h>

#include "WebView2.h"

namespace kiosk::webview {

using Microsoft::WRL::ComPtr;

template <class Interface, class Method = decltype(&Interface::Invoke)>
class Callback;

template <class Interface, class Owner, class First, class Second>
class Callback<Interface, HRESULT (STDMETHODCALLTYPE Owner::*)(First, Second)> final : public Interface {
 public:
  using Function = std::function<HRESULT(First, Second)>;
  Callback(const IID& iid, Function function) : iid_(iid), function_(std::move(function)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID asked, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (asked == IID_IUnknown || asked == iid_) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(First first, Second second) override { return function_(first, second); }

 private:
  const IID iid_;
  Function function_;
  std::atomic<ULONG> references_{1};
};

// A handler object of the interface whose IID is given, calling `function` from its Invoke.
template <class Interface>
ComPtr<Interface> make_callback(const IID& iid, typename Callback<Interface>::Function function) {
  ComPtr<Interface> handler;
  handler.Attach(new Callback<Interface>(iid, std::move(function)));
  return handler;
}

}  // namespace kiosk::webview
