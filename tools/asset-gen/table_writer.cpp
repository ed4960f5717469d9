#include <fstream>
#include <sstream>

#include "app/assets/perfect_hash.hpp"
#include "asset_gen.hpp"

namespace kiosk::asset_gen {
namespace {

// A C++ string literal that holds exactly these bytes.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out.push_back(static_cast<char>(c));
    } else {
      char escaped[8];
      // NOLINTNEXTLINE(cert-err33-c): a byte's escape always fits
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out += escaped;
    }
  }
  return out + "\"";
}

Result<void> write_file(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) return fail("cannot write " + path.string());
  return {};
}

// The blob and the icon are pulled in by the assembler, so no byte of them
// passes through the C++ compiler. The file is preprocessed: the object
// format's directives (ELF on Linux, PE on Windows) are chosen there.
std::string assembly(const std::filesystem::path& blob, const std::filesystem::path& icon) {
  std::ostringstream s;
  s << "#ifdef _WIN32\n"
    << "#define KIOSK_OBJECT(name)\n#define KIOSK_SIZE(name)\n"
    << "\t.section .rdata$kiosk_assets,\"dr\"\n"
    << "#else\n"
    << "#define KIOSK_OBJECT(name) .type name, @object\n#define KIOSK_SIZE(name) .size name, . - name\n"
    << "\t.section .rodata.kiosk_assets,\"a\"\n"
    << "#endif\n"
    << "\t.balign 16\n\t.globl kiosk_asset_blob\n\tKIOSK_OBJECT(kiosk_asset_blob)\n"
    << "kiosk_asset_blob:\n\t.incbin " << literal(blob.string()) << "\n\t.byte 0\n"
    << "\tKIOSK_SIZE(kiosk_asset_blob)\n"
    << "\t.balign 16\n\t.globl kiosk_window_icon\n\tKIOSK_OBJECT(kiosk_window_icon)\n"
    << "kiosk_window_icon:\n\t.incbin " << literal(icon.string()) << "\n"
    << "\tKIOSK_SIZE(kiosk_window_icon)\n"
    << "#ifndef _WIN32\n\t.section .note.GNU-stack,\"\",@progbits\n#endif\n";
  return s.str();
}

}  // namespace

Result<void> write_table(const Outputs& out, const std::vector<CompressedFile>& files,
                         const std::vector<std::string>& script_hashes) {
  std::vector<std::string> keys;
  keys.reserve(files.size());
  for (const auto& file : files) keys.push_back(file.key);
  auto hash = assets::build_perfect_hash(keys);
  if (!hash) return fail(hash.error());

  std::vector<const CompressedFile*> by_slot(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) by_slot[hash->slot_of[i]] = &files[i];

  std::string blob;
  std::ostringstream entries;
  for (const CompressedFile* file : by_slot) {
    entries << "    {" << literal(file->key) << ", " << blob.size() << "u, " << file->stream.size() << "u, "
            << file->plain_size << "u},\n";
    blob += file->stream;
  }

  std::ostringstream table;
  table << "// Generated from the page's build output. Do not edit.\n"
        << "#include \"app/assets/asset_table.hpp\"\n\n"
        << "extern \"C\" const unsigned char kiosk_asset_blob[];\n"
        << "extern \"C\" const unsigned char kiosk_window_icon[];\n\n"
        << "namespace kiosk::assets {\nnamespace {\n";
  if (!files.empty()) {
    table << "constexpr AssetEntry entries[] = {\n" << entries.str() << "};\n";
    table << "constexpr std::uint32_t seeds[] = {";
    for (auto seed : hash->seeds) table << seed << "u, ";
    table << "};\n";
  }
  if (!script_hashes.empty()) {
    table << "constexpr std::string_view script_hashes[] = {";
    for (const auto& h : script_hashes) table << literal(h) << ", ";
    table << "};\n";
  }
  table << "}  // namespace\n\n"
        << "const AssetTable& compiled_assets() {\n"
        << "  static const AssetTable table{" << (files.empty() ? "{}, {}" : "entries, seeds") << ", kiosk_asset_blob, "
        << (script_hashes.empty() ? "{}" : "script_hashes") << "};\n"
        << "  return table;\n}\n\n"
        << "std::span<const unsigned char> window_icon_rgba() {\n"
        << "  return {kiosk_window_icon, " << window_icon_bytes << "u};\n}\n\n"
        << "}  // namespace kiosk::assets\n";

  const auto blob_path = out.dir / "asset_blob.bin";
  if (auto r = write_file(blob_path, blob); !r) return r;
  if (auto r = write_file(out.dir / "asset_blob.S",
                          assembly(std::filesystem::absolute(blob_path), std::filesystem::absolute(out.icon)));
      !r) {
    return r;
  }
  return write_file(out.dir / "asset_table.cpp", table.str());
}

}  // namespace kiosk::asset_gen
