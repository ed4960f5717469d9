#pragma once
// The test double's objects in the C form of the WebView2 interfaces (CINTERFACE): a head with the
// function table and the interfaces it answers, tables whose unused entries answer E_NOTIMPL,
// and the getters, setters and event lists the objects are made of.
#include <windows.h>

#include <objbase.h>

#include <array>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "WebView2.h"

namespace webview2_double {

inline HRESULT STDMETHODCALLTYPE not_implemented() {
  return E_NOTIMPL;
}

// Every object starts with its table and the interfaces it answers besides IUnknown. Objects live
// until the process ends: reference counts are not kept.
struct Head {
  const void* table;
  std::array<const IID*, 6> interfaces;
};

inline HRESULT STDMETHODCALLTYPE query(Head* self, REFIID asked, void** out) {
  if (out == nullptr) return E_POINTER;
  bool known = IsEqualIID(asked, IID_IUnknown);
  for (const IID* iid : self->interfaces) known = known || (iid != nullptr && IsEqualIID(asked, *iid));
  *out = known ? self : nullptr;
  return known ? S_OK : E_NOINTERFACE;
}
inline ULONG STDMETHODCALLTYPE add_ref(Head*) {
  return 1;
}
inline ULONG STDMETHODCALLTYPE release(Head*) {
  return 1;
}

template <class Table>
Table stub_table() {
  Table table;
  auto** slots = reinterpret_cast<void**>(&table);
  for (std::size_t i = 0; i < sizeof table / sizeof(void*); ++i) slots[i] = reinterpret_cast<void*>(&not_implemented);
  table.QueryInterface = reinterpret_cast<decltype(table.QueryInterface)>(&query);
  table.AddRef = reinterpret_cast<decltype(table.AddRef)>(&add_ref);
  table.Release = reinterpret_cast<decltype(table.Release)>(&release);
  return table;
}

template <class Object>
Object* from(void* self) {
  return reinterpret_cast<Object*>(self);
}

inline LPWSTR co_text(const std::wstring& text) {
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return out;
}

inline std::string narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

inline int copy_out(const std::wstring& text, wchar_t* out, int capacity) {
  if (capacity <= 0) return 0;
  const int length = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity - 1)));
  std::wmemcpy(out, text.c_str(), static_cast<std::size_t>(length));
  out[length] = L'\0';
  return length;
}

// The handlers of one event of the view, as the shell registered them.

template <class Handler>
struct Handlers {
  std::vector<Handler*> list;
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (handler == nullptr) return E_POINTER;
    handler->lpVtbl->AddRef(handler);
    list.push_back(handler);
    if (token != nullptr) token->value = static_cast<INT64>(list.size());
    return S_OK;
  }
  void clear() {
    for (Handler* handler : list) handler->lpVtbl->Release(handler);
    list.clear();
  }
  template <class Args>
  void raise(ICoreWebView2* sender, Args* args) {
    for (Handler* handler : list) handler->lpVtbl->Invoke(handler, sender, args);
  }
};

// The getters and setters of the arguments' members, for any of their interfaces: texts are
// handed out as the runtime does (CoTaskMemAlloc), objects of the double as their interfaces.
template <class Owner, class Field>
Owner owner_of(Field Owner::*);

template <auto member, class Interface, class Value>
HRESULT STDMETHODCALLTYPE get(Interface* self, Value* out) {
  const auto& field = from<decltype(owner_of(member))>(self)->*member;
  if constexpr (std::is_same_v<Value, LPWSTR>) {
    *out = co_text(field);
  } else if constexpr (std::is_pointer_v<Value>) {
    *out = reinterpret_cast<Value>(field);
  } else {
    *out = field;
  }
  return S_OK;
}

template <auto member, class Interface, class Value>
HRESULT STDMETHODCALLTYPE put(Interface* self, Value value) {
  auto& field = from<decltype(owner_of(member))>(self)->*member;
  if constexpr (std::is_pointer_v<Value>) {
    field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(value);
  } else {
    field = value;
  }
  return S_OK;
}

}  // namespace webview2_double
