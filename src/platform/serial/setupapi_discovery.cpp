/*
 * Collects the present serial devices through SetupAPI and hands them as raw records to
 * ports_from_records, which does the filtering and sorting. Two device sets are read into one
 * list, so a device may appear twice until that last step. A failure to list either set fails the
 * whole call, while a missing property only leaves its field absent.
 */
#include "platform/serial/setupapi_discovery.hpp"

// clang-format off
#include <windows.h>
#include <initguid.h>  // the two GUIDs used below are defined in this file, not only declared
#include <winioctl.h>
#include <devguid.h>
#include <setupapi.h>
// clang-format on

#include "platform/serial/com_port_records.hpp"
#include "platform/serial/windows_error.hpp"

namespace kiosk::serial {
namespace {

std::u16string as_u16(const std::wstring& text) {
  // wchar_t is 16 bits wide on Windows, so each element is already one UTF-16 unit.
  return std::u16string(text.begin(), text.end());
}

std::optional<std::u16string> device_property(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
  DWORD type = 0, size = 0;
  // This first call has no buffer and only asks for the size in bytes; its failure result is
  // expected and ignored.
  SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, nullptr, 0, &size);
  if (size == 0) return std::nullopt;
  // One extra unit guarantees a terminating zero: 14 bytes give 7 + 1 = 8 units.
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  if (!SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, reinterpret_cast<BYTE*>(value.data()), size,
                                         nullptr))
    return std::nullopt;
  return as_u16(value);
}

std::optional<std::u16string> port_name_of(HDEVINFO set, SP_DEVINFO_DATA& device) {
  HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  // This call reports failure with INVALID_HANDLE_VALUE, not with a null key.
  if (key == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring value(64, L'\0');
  // The size is in bytes, 128 for 64 units. A longer value makes the query fail, and the device
  // then counts as having no port name.
  DWORD type = 0, size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  LONG status = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  // The query has set size to the bytes stored: "COM3" with its zero takes 10 bytes, hence 5
  // units.
  value.resize(size / sizeof(wchar_t));
  return as_u16(value);
}

// Every present device of one set: the serial-port interface, or the Ports
// class (which also holds adapters whose driver registers no interface).
Result<void> collect(const GUID& guid, DWORD flags, std::vector<ComDeviceRecord>& records) {
  HDEVINFO set = SetupDiGetClassDevsW(&guid, nullptr, nullptr, flags | DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return fail(windows_error_text(GetLastError()));
  SP_DEVINFO_DATA device{};
  // SetupAPI requires the structure size to be filled in before the first call.
  device.cbSize = sizeof device;
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    records.push_back({.port_name = port_name_of(set, device),
                       .manufacturer = device_property(set, device, SPDRP_MFG),
                       .hardware_ids = device_property(set, device, SPDRP_HARDWAREID)});
  }
  // Read before the set is destroyed, which could replace the code. ERROR_NO_MORE_ITEMS is the
  // normal end of the enumeration.
  DWORD err = GetLastError();
  SetupDiDestroyDeviceInfoList(set);
  if (err != ERROR_NO_MORE_ITEMS) return fail(windows_error_text(err));
  return {};
}

}  // namespace

Result<std::vector<PortInfo>> list_setupapi_ports() {
  std::vector<ComDeviceRecord> records;
  if (auto listed = collect(GUID_DEVINTERFACE_COMPORT, DIGCF_DEVICEINTERFACE, records); !listed)
    return fail(listed.error());
  if (auto listed = collect(GUID_DEVCLASS_PORTS, 0, records); !listed) return fail(listed.error());
  return ports_from_records(records);
}

}  // namespace kiosk::serial
