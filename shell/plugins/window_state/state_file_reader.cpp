/*
 * Parses the saved-states JSON through nlohmann's SAX interface, feeding each event to
 * StatesReader. StatesReader is a state machine that tracks its place in the document, fills one
 * SavedState at a time and writes it into the cache when its object or array closes. Scalars are
 * wrapped in Scalar and converted by store_field through as_u32, as_i32 or as_bool, with field
 * numbers following kKeys. Any handler returning false aborts the parse, and parse_saved_states
 * then discards everything.
 */
#include "shell/plugins/window_state/state_file_reader.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace shell::window_state {
namespace {

using Json = nlohmann::json;

// The order must match both SavedState's fields and the cases of store_field, since an array state
// is stored by position and an object key maps to its index.
constexpr std::array<std::string_view, 10> kKeys = {
    "width",  "height",    "x",       "y",         "prev_x",
    "prev_y", "maximized", "visible", "decorated", "fullscreen"};
// One bit per key, 1023 for ten keys; an object state is complete only when seen_ equals it.
constexpr unsigned kAllKeys = (1u << kKeys.size()) - 1;

std::optional<std::size_t> key_index(std::string_view key) {
  for (std::size_t i = 0; i < kKeys.size(); ++i)
    if (kKeys[i] == key) return i;
  return std::nullopt;
}

// One scalar as the parser reports it; nlohmann gives non-negative integers as unsigned.
struct Scalar {
  // Other covers null, floating-point, string and binary values, which no field accepts.
  enum class Kind { Unsigned, Signed, Boolean, Other } kind = Kind::Other;
  std::uint64_t unsigned_value = 0;
  std::int64_t signed_value = 0;
  bool boolean_value = false;
};

std::optional<std::uint32_t> as_u32(const Scalar& value) {
  // "-0" comes as a signed zero.
  if (value.kind == Scalar::Kind::Signed && value.signed_value == 0) return 0;
  if (value.kind != Scalar::Kind::Unsigned) return std::nullopt;
  if (value.unsigned_value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value.unsigned_value);
}

std::optional<std::int32_t> as_i32(const Scalar& value) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  // Example: 2147483648 arrives unsigned and exceeds kMax, so it is rejected rather than wrapped
  // to a negative coordinate.
  if (value.kind == Scalar::Kind::Unsigned && value.unsigned_value <= std::uint64_t{kMax})
    return static_cast<std::int32_t>(value.unsigned_value);
  if (value.kind == Scalar::Kind::Signed && value.signed_value >= kMin &&
      value.signed_value <= kMax)
    return static_cast<std::int32_t>(value.signed_value);
  return std::nullopt;
}

std::optional<bool> as_bool(const Scalar& value) {
  if (value.kind != Scalar::Kind::Boolean) return std::nullopt;
  return value.boolean_value;
}

// Stores `value` as field `index` of `state`; false when its type or range is wrong.
bool store_field(SavedState& state, std::size_t index, const Scalar& value) {
  // put reports a failed conversion and leaves the field untouched; the false result then stops
  // the whole parse.
  auto put = [](auto& field, auto converted) {
    if (!converted) return false;
    field = *converted;
    return true;
  };
  switch (index) {
    case 0:
      return put(state.width, as_u32(value));
    case 1:
      return put(state.height, as_u32(value));
    case 2:
      return put(state.x, as_i32(value));
    case 3:
      return put(state.y, as_i32(value));
    case 4:
      return put(state.prev_x, as_i32(value));
    case 5:
      return put(state.prev_y, as_i32(value));
    case 6:
      return put(state.maximized, as_bool(value));
    case 7:
      return put(state.visible, as_bool(value));
    case 8:
      return put(state.decorated, as_bool(value));
    case 9:
      return put(state.fullscreen, as_bool(value));
    // Not reached while key_index and the next_index_ check keep indexes below ten.
    default:
      return false;
  }
}

// Builds the cache straight from the parser's events, so that a key given twice is seen (the
// DOM parser would silently keep the last one). Returning false stops the parse.
class StatesReader {
 public:
  StateCache cache;

  // null and the other non-integer scalars below pass an Other scalar, accepted only where a value
  // is skipped.
  bool null() { return scalar({}); }
  bool boolean(bool value) {
    Scalar s;
    s.kind = Scalar::Kind::Boolean;
    s.boolean_value = value;
    return scalar(s);
  }
  bool number_integer(Json::number_integer_t value) {
    Scalar s;
    s.kind = Scalar::Kind::Signed;
    s.signed_value = value;
    return scalar(s);
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    Scalar s;
    s.kind = Scalar::Kind::Unsigned;
    s.unsigned_value = value;
    return scalar(s);
  }
  bool number_float(Json::number_float_t, const Json::string_t&) { return scalar({}); }
  bool string(Json::string_t&) { return scalar({}); }
  bool binary(Json::binary_t&) { return scalar({}); }

  bool start_object(std::size_t) {
    // Only the top-level object, a state object, or an object inside a skipped value may open;
    // anything else, such as an object inside a state array, is rejected.
    switch (where_) {
      case Where::Start:
        where_ = Where::Labels;
        return true;
      case Where::StateValue:
        return begin_state(Where::StateObject);
      case Where::SkippedValue:
        skip_depth_ = 1;
        where_ = Where::Skipping;
        return true;
      case Where::Skipping:
        ++skip_depth_;
        return true;
      default:
        return false;
    }
  }
  // An array is never valid at the top level, so Start is absent here.
  bool start_array(std::size_t) {
    switch (where_) {
      case Where::StateValue:
        return begin_state(Where::StateArray);
      case Where::SkippedValue:
        skip_depth_ = 1;
        where_ = Where::Skipping;
        return true;
      case Where::Skipping:
        ++skip_depth_;
        return true;
      default:
        return false;
    }
  }
  bool key(Json::string_t& key) {
    if (where_ == Where::Labels) {
      label_ = key;
      where_ = Where::StateValue;
      return true;
    }
    if (where_ == Where::StateObject) {
      field_ = key_index(key);
      if (!field_) {
        where_ = Where::SkippedValue;
        return true;
      }
      // Example: key prev_x has index 4, so bit 16 records it; a second prev_x finds that bit
      // already set.
      const unsigned bit = 1u << *field_;
      if (seen_ & bit) return false;  // a key given twice
      seen_ |= bit;
      where_ = Where::FieldValue;
      return true;
    }
    // Keys inside a skipped object are ignored; a key in any other place is rejected.
    return where_ == Where::Skipping;
  }
  bool end_object() {
    switch (where_) {
      case Where::Labels:
        where_ = Where::Done;
        return true;
      case Where::StateObject:
        return end_state();
      case Where::Skipping:
        return end_skipped();
      default:
        return false;
    }
  }
  bool end_array() {
    switch (where_) {
      case Where::StateArray:
        return end_state();
      case Where::Skipping:
        return end_skipped();
      default:
        return false;
    }
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  // Done is reached only when the top-level object closes, so a parse that stops early is never
  // complete.
  bool complete() const { return where_ == Where::Done; }

 private:
  enum class Where {
    Start,         // before the top-level value
    Labels,        // in the top-level object, between members
    StateValue,    // after a label, before its state
    StateObject,   // in a state object, between members
    FieldValue,    // after one of the ten keys
    SkippedValue,  // after another key: its value is read and dropped
    Skipping,      // inside a dropped object or array
    StateArray,    // in a state array
    Done,
  };

  bool begin_state(Where form) {
    where_ = form;
    state_ = {};
    seen_ = 0;
    next_index_ = 0;
    return true;
  }

  bool end_state() {
    const bool complete =
        where_ == Where::StateArray ? next_index_ == kKeys.size() : seen_ == kAllKeys;
    if (!complete) return false;
    // A label given twice keeps its last state, as a map insert would.
    cache[label_] = state_;
    where_ = Where::Labels;
    return true;
  }

  bool end_skipped() {
    // Nested skipped containers are counted so that only the close of the outermost one returns to
    // the state object.
    if (--skip_depth_ == 0) where_ = Where::StateObject;
    return true;
  }

  bool scalar(const Scalar& value) {
    switch (where_) {
      case Where::FieldValue:
        where_ = Where::StateObject;
        return store_field(state_, *field_, value);
      case Where::StateArray:
        // An eleventh array value is rejected at once rather than at the close.
        if (next_index_ >= kKeys.size()) return false;
        return store_field(state_, next_index_++, value);
      // A skipped scalar value finishes at once; nested containers keep Skipping until the
      // outermost one closes.
      case Where::SkippedValue:
        where_ = Where::StateObject;
        return true;
      case Where::Skipping:
        return true;
      default:
        return false;
    }
  }

  Where where_ = Where::Start;
  std::string label_;
  SavedState state_;
  unsigned seen_ = 0;
  std::optional<std::size_t> field_;
  std::size_t next_index_ = 0;
  std::size_t skip_depth_ = 0;
};

}  // namespace

std::expected<StateCache, Error> parse_saved_states(std::string_view text) {
  // Empty text is rejected with its own message before the parser sees it.
  if (text.empty()) return std::unexpected(Error("the saved window states are empty"));
  StatesReader reader;
  const bool parsed = Json::sax_parse(text.data(), text.data() + text.size(), &reader);
  if (!parsed || !reader.complete())
    return std::unexpected(Error("the saved window states are not valid"));
  // The cache is handed out only after the whole document was accepted, so a bad file yields no
  // partial states.
  return std::move(reader.cache);
}

}  // namespace shell::window_state
