#include "shell/backend/gtk/scheme_registration.h"

#include <gio/gdesktopappinfo.h>
#include <glib.h>

#include <optional>
#include <vector>

#include "shell/backend/gtk/glib_handles.h"
#include "shell/platform/replace_file.h"

#if PELLARY_HAVE_DEFAULT_ICON
extern const std::string_view default_window_icon_png;
#endif

namespace shell::gtk {

namespace {

bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_url_scheme(std::string_view scheme) {
  if (scheme.empty() || !is_ascii_alpha(scheme.front())) return false;
  for (char c : scheme) {
    if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// A desktop file id may hold letters, digits, '-', '_' and '.'.
bool is_desktop_id_text(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '-' && c != '_' && c != '.') return false;
  }
  return true;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool is_group_header(std::string_view line) {
  return trim(line).starts_with('[');
}

bool is_key_line(std::string_view line, std::string_view key) {
  std::size_t equals = line.find('=');
  return equals != std::string_view::npos && trim(line.substr(0, equals)) == key;
}

std::expected<std::string, Error> read_whole_file(const std::filesystem::path& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  ErrorHandle error;
  if (!g_file_get_contents(path.c_str(), &contents, &length, error.put()))
    return std::unexpected(Error("cannot read " + path.string(), error.get()->message));
  CharsHandle owned(contents);
  return std::string(contents, length);
}

using KeyFileHandle = GlibHandle<GKeyFile, g_key_file_unref>;

// The Exec value of `entry` as GLib splits it for a launch, field codes left in place.
std::optional<std::vector<std::string>> exec_words(GKeyFile* keys) {
  CharsHandle exec(
      g_key_file_get_string(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
  if (!exec) return std::nullopt;
  StrvHandle argv;
  if (!g_shell_parse_argv(exec.get(), nullptr, argv.put(), nullptr)) return std::nullopt;
  std::vector<std::string> words;
  for (gchar** word = argv.get(); *word != nullptr; ++word) words.emplace_back(*word);
  return words;
}

}  // namespace

std::expected<void, Error> check_desktop_entry(std::string_view entry,
                                               const std::filesystem::path& program) {
  const Error refused("the desktop entry cannot carry the program path " + program.string());
  if (!g_utf8_validate(entry.data(), static_cast<gssize>(entry.size()), nullptr)) {
    return std::unexpected(refused);
  }
  KeyFileHandle keys(g_key_file_new());
  if (!g_key_file_load_from_data(keys.get(), entry.data(), entry.size(), G_KEY_FILE_NONE,
                                 nullptr)) {
    return std::unexpected(refused);
  }
  // GLib's own reading, as the desktop's link handling uses it: it also needs the program to
  // exist under the name that the entry gives.
  ObjectHandle<GDesktopAppInfo> info(g_desktop_app_info_new_from_keyfile(keys.get()));
  if (!info || g_app_info_get_commandline(G_APP_INFO(info.get())) == nullptr) {
    return std::unexpected(refused);
  }
  // "%%" and the like would start another path, or none.
  const auto words = exec_words(keys.get());
  if (!words || *words != std::vector<std::string>{program.string(), "%u"}) {
    return std::unexpected(refused);
  }
  return {};
}

std::string desktop_exec_argument(std::string_view argument) {
  // Quoting rule first: inside double quotes, '"', '`', '$' and '\' take a backslash.
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // Then the string escapes of the key file, which readers undo before the quoting rule.
  std::string value;
  for (char c : quoted) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      case '%':
        value += "%%";
        break;
      default:
        value += c;
    }
  }
  return value;
}

std::expected<std::string, Error> scheme_desktop_file_name(std::string_view identifier,
                                                           std::string_view scheme) {
  if (!is_url_scheme(scheme))
    return std::unexpected(Error("not a URL scheme: \"" + std::string(scheme) + "\""));
  if (!is_desktop_id_text(identifier))
    return std::unexpected(
        Error("not usable in a desktop file name: \"" + std::string(identifier) + "\""));
  std::string name = std::string(identifier) + "-";
  for (char c : scheme) name += c == '+' ? '_' : c;  // '+' is not allowed in a desktop file id
  return name + ".desktop";
}

std::string scheme_desktop_entry(const std::filesystem::path& program, std::string_view scheme,
                                 std::string_view icon) {
  std::string entry = "[Desktop Entry]\nType=Application\nName=Pellary\n";
  entry += "Exec=" + desktop_exec_argument(program.string()) + " %u\n";
  entry += "MimeType=x-scheme-handler/" + std::string(scheme) + ";\n";
  entry += "NoDisplay=true\n";
  entry += "Icon=" + std::string(icon) + "\n";
  return entry;
}

std::string mimeapps_with_default(std::string_view current, std::string_view mime_type,
                                  std::string_view desktop_file) {
  const std::string our_line = std::string(mime_type) + "=" + std::string(desktop_file);
  std::vector<std::string> lines;
  std::optional<std::size_t> insert_at;  // after the last non-blank line of the first section
  bool in_defaults = false;
  bool in_first_defaults = false;
  bool replaced = false;
  for (std::string_view line : split_lines(current)) {
    if (is_group_header(line)) {
      in_defaults = trim(line) == "[Default Applications]";
      in_first_defaults = in_defaults && !insert_at;
      lines.emplace_back(line);
      if (in_first_defaults) insert_at = lines.size();
      continue;
    }
    if (in_defaults && is_key_line(line, mime_type)) {
      if (!replaced) lines.push_back(our_line);  // a repeated key would shadow ours: drop it
      replaced = true;
      continue;
    }
    lines.emplace_back(line);
    if (in_first_defaults && !trim(line).empty()) insert_at = lines.size();
  }
  if (!replaced) {
    if (insert_at) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insert_at), our_line);
    } else {
      if (!lines.empty() && !trim(lines.back()).empty()) lines.emplace_back();
      lines.emplace_back("[Default Applications]");
      lines.push_back(our_line);
    }
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::expected<void, Error> register_scheme_handler(const std::filesystem::path& data_home,
                                                   const std::filesystem::path& config_home,
                                                   const std::filesystem::path& program,
                                                   std::string_view scheme,
                                                   std::string_view identifier) {
  auto file_name = scheme_desktop_file_name(identifier, scheme);
  if (!file_name) return std::unexpected(file_name.error());
  // An entry GLib would not run must replace neither the earlier entry nor the list's line: the
  // earlier registration keeps working.
  const std::string entry = scheme_desktop_entry(program, scheme, identifier);
  if (auto usable = check_desktop_entry(entry, program); !usable) return usable;
  // The entry and its icon are written afresh at every start, so a crash costs them until the
  // next start at most: they are not waited for on disk.
  const std::filesystem::path entry_path = data_home / "applications" / *file_name;
  auto entry_written = replace_file(entry_path, entry, Flush::RenameOnly);
  if (!entry_written) return entry_written;
  ObjectHandle<GDesktopAppInfo> written(g_desktop_app_info_new_from_filename(entry_path.c_str()));
  if (!written) return std::unexpected(Error("GLib cannot read " + entry_path.string()));
#if PELLARY_HAVE_DEFAULT_ICON
  // The entry names its icon by the identifier; the user's icon theme folder makes it findable.
  // A missing icon costs only the picture, so its failure does not fail the registration.
  (void)replace_file(
      data_home / "icons" / "hicolor" / "32x32" / "apps" / (std::string(identifier) + ".png"),
      default_window_icon_png, Flush::RenameOnly);
#endif

  const std::filesystem::path list = config_home / "mimeapps.list";
  std::string current;
  std::error_code error;
  const bool listed = std::filesystem::exists(list, error);
  if (listed) {
    // An unreadable list must not be replaced by one that has lost the user's other lines.
    auto text = read_whole_file(list);
    if (!text) return std::unexpected(text.error());
    current = std::move(*text);
  }
  std::string wanted =
      mimeapps_with_default(current, "x-scheme-handler/" + std::string(scheme), *file_name);
  if (listed && wanted == current) return {};  // already pointing at the entry
  // The user's other lines must survive a crash; a list of our line alone is made again.
  return replace_file(list, wanted, listed ? Flush::ToDisk : Flush::RenameOnly);
}

}  // namespace shell::gtk
