/*
 * Parses a URL Pattern string into a list of parts, and turns parts back into an anchored regular
 * expression with its group names or into a normalized pattern string. parse_pattern_string first
 * tokenizes the input strictly. PatternParser then walks the tokens once, collecting adjacent
 * plain text in a pending buffer. It flushes that buffer as one fixed-text part whenever a name,
 * regexp, wildcard or modified group follows, or the end is reached. All text that ends up in a
 * part goes through the caller's encoding callback, and a failure there aborts the parse. The two
 * generators read only the parts and the options' delimiter and prefix.
 */
#include "shell/web/url_pattern_parts.h"

#include <cstddef>

#include "shell/web/url_pattern_tokenizer.h"
#include "shell/web/utf.h"

namespace shell::web {
namespace {

// Gives the pattern and regexp spelling of a modifier. None gives an empty string, so callers can
// append the result unconditionally.
std::string_view modifier_string(PartModifier modifier) {
  // https://urlpattern.spec.whatwg.org/#convert-a-modifier-to-a-string
  switch (modifier) {
    case PartModifier::ZeroOrMore:
      return "*";
    case PartModifier::Optional:
      return "?";
    case PartModifier::OneOrMore:
      return "+";
    case PartModifier::None:
      break;
  }
  return "";
}

// A delimiter or prefix of 0 means none, so it becomes an empty string rather than a one-character
// string holding NUL.
std::string delimiter_text(char c) {
  return c == 0 ? std::string() : std::string(1, c);
}

// https://urlpattern.spec.whatwg.org/#generate-a-segment-wildcard-regexp
std::string segment_wildcard_regexp(const PatternOptions& options) {
  // Matches one or more characters other than the delimiter, lazily. With kPathnameOptions this
  // gives "[^\/]+?", since escape_regexp_string escapes the slash; with a zero delimiter the
  // result is "[^]+?".
  return "[^" + escape_regexp_string(delimiter_text(options.delimiter)) + "]+?";
}

// Only the first byte is checked. The names add_part generates for unnamed groups are decimal
// counters, so a leading digit marks them.
bool starts_with_ascii_digit(std::string_view text) {
  return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

// https://urlpattern.spec.whatwg.org/#pattern-parser
class PatternParser {
 public:
  // Stores only a reference to the encoding callback, so the callback must outlive the parser;
  // parse_pattern_string uses the parser as a temporary within one expression. The segment
  // wildcard regexp is computed once so add_part can compare written regexps against it.
  PatternParser(std::vector<Token> tokens, const PatternOptions& options,
                const EncodingCallback& encode)
      : tokens_(std::move(tokens)),
        encode_(encode),
        segment_wildcard_regexp_(segment_wildcard_regexp(options)),
        options_(options) {}

  // Consumes all tokens up to and including End and returns the parts, or the first error from
  // encoding, a duplicate name or an unexpected token. It moves parts_ out, so it is meant to be
  // called once.
  std::expected<std::vector<Part>, ParseError> run();

 private:
  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-token
  const Token* try_consume(TokenType type) {
    // Reading tokens_[index_] without a bounds check relies on the token list ending with an End
    // token. Only consume_required consumes End, and after that run's loop ends.
    const Token& next = tokens_[index_];
    if (next.type != type) return nullptr;
    ++index_;
    return &next;
  }

  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-modifier-token
  const Token* try_consume_modifier() {
    // "?" or "+" is tried first; an "*" reached here is a modifier, not a wildcard.
    if (const Token* token = try_consume(TokenType::OtherModifier)) return token;
    return try_consume(TokenType::Asterisk);
  }

  // https://urlpattern.spec.whatwg.org/#try-to-consume-a-regexp-or-wildcard-token
  const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
    const Token* token = try_consume(TokenType::Regexp);
    // An asterisk right after a name is left for try_consume_modifier. So ":foo*" is a named
    // segment wildcard repeated zero or more times, while a lone "*" is a full wildcard.
    if (name_token == nullptr && token == nullptr) token = try_consume(TokenType::Asterisk);
    return token;
  }

  // https://urlpattern.spec.whatwg.org/#consume-a-required-token
  std::expected<void, ParseError> consume_required(TokenType type) {
    // The message depends on what was expected. For "{abc" the group reaches End, whose value is
    // empty and whose index is 4, giving: missing "}" before "" at byte 4 of a pattern.
    if (try_consume(type) != nullptr) return {};
    const Token& found = tokens_[index_];
    return std::unexpected(
        ParseError{(type == TokenType::End ? "unexpected \"" + found.value + "\""
                                           : "missing \"}\" before \"" + found.value + "\"") +
                   " at byte " + std::to_string(found.index) + " of a pattern"});
  }

  // https://urlpattern.spec.whatwg.org/#consume-text
  std::string consume_text() {
    // Concatenates consecutive Char and EscapedChar values. An escaped token's value already lacks
    // its backslash, so "a\+b" yields "a+b".
    std::string result;
    while (true) {
      const Token* token = try_consume(TokenType::Char);
      if (token == nullptr) token = try_consume(TokenType::EscapedChar);
      if (token == nullptr) break;
      result += token->value;
    }
    return result;
  }

  std::expected<void, ParseError> maybe_add_part_from_pending_fixed_value();
  std::expected<void, ParseError> add_part(std::string prefix, const Token* name_token,
                                           const Token* regexp_or_wildcard_token,
                                           std::string suffix, const Token* modifier_token);
  // Linear scan over the parts built so far. Names reaching this check are never empty (tokenized
  // names are non-empty, unnamed groups get numbers), so fixed-text parts, whose names are empty,
  // never collide.
  bool is_duplicate_name(std::string_view name) const {
    for (const Part& part : parts_) {
      if (part.name == name) return true;
    }
    return false;
  }

  std::vector<Token> tokens_;
  // A reference, not a copy; see the constructor.
  const EncodingCallback& encode_;
  std::string segment_wildcard_regexp_;
  PatternOptions options_;
  std::vector<Part> parts_;
  // Text from Char, EscapedChar and modifier-less text-only groups, not yet encoded. It becomes a
  // single fixed-text part when flushed, so "a{b}c" yields one part "abc".
  std::string pending_fixed_value_;
  // Position in tokens_ of the next token to examine.
  std::size_t index_ = 0;
  // Counter for names of groups written without a name, starting at 0: "(a)(b)" gets the names "0"
  // and "1".
  std::size_t next_numeric_name_ = 0;
};

// https://urlpattern.spec.whatwg.org/#maybe-add-a-part-from-the-pending-fixed-value
std::expected<void, ParseError> PatternParser::maybe_add_part_from_pending_fixed_value() {
  // 1.
  if (pending_fixed_value_.empty()) return {};
  // 2-3.
  auto encoded = encode_(pending_fixed_value_);
  // On failure the pending text stays in place and the error is returned; it is cleared only after
  // a successful encode.
  if (!encoded) return std::unexpected(encoded.error());
  pending_fixed_value_.clear();
  // 4-5.
  parts_.push_back({PartType::FixedText, std::move(*encoded), PartModifier::None, {}, {}, {}});
  return {};
}

// https://urlpattern.spec.whatwg.org/#add-a-part
std::expected<void, ParseError> PatternParser::add_part(std::string prefix, const Token* name_token,
                                                        const Token* regexp_or_wildcard_token,
                                                        std::string suffix,
                                                        const Token* modifier_token) {
  // 1-2.
  PartModifier modifier = PartModifier::None;
  // Any other value leaves the modifier as None. The tokenizer makes OtherModifier tokens only for
  // "?" and "+", and Asterisk tokens for "*".
  if (modifier_token != nullptr) {
    if (modifier_token->value == "?") {
      modifier = PartModifier::Optional;
    } else if (modifier_token->value == "*") {
      modifier = PartModifier::ZeroOrMore;
    } else if (modifier_token->value == "+") {
      modifier = PartModifier::OneOrMore;
    }
  }
  // 3. Plain text stays pending, to be joined with what follows.
  if (name_token == nullptr && regexp_or_wildcard_token == nullptr &&
      modifier == PartModifier::None) {
    // The suffix is not added here: with neither a name nor a regexp, consume_text in run has
    // already taken all of the group's text as the prefix.
    pending_fixed_value_ += prefix;
    return {};
  }
  // 4.
  if (auto added = maybe_add_part_from_pending_fixed_value(); !added) return added;
  // 5. A group of text only, with a modifier.
  if (name_token == nullptr && regexp_or_wildcard_token == nullptr) {
    // An empty group with a modifier, such as "{}?", adds nothing, although its modifier token has
    // been consumed.
    if (prefix.empty()) return {};
    // For "{abc}?" this adds a fixed-text part "abc" marked Optional, which the generators write
    // as "(?:abc)?" and "{abc}?".
    auto encoded = encode_(prefix);
    if (!encoded) return std::unexpected(encoded.error());
    parts_.push_back({PartType::FixedText, std::move(*encoded), modifier, {}, {}, {}});
    return {};
  }
  // 6-9.
  std::string regexp_value;
  if (regexp_or_wildcard_token == nullptr) {
    // A bare name such as ":id" gets the segment wildcard.
    regexp_value = segment_wildcard_regexp_;
  } else if (regexp_or_wildcard_token->type == TokenType::Asterisk) {
    regexp_value = kFullWildcardRegexpValue;
  } else {
    regexp_value = regexp_or_wildcard_token->value;
  }
  // 10-12. Wildcards written as regexps become the wildcard types.
  PartType type = PartType::Regexp;
  // Comparing against the generated text stores a regexp written out as a wildcard the same way as
  // the wildcard itself. With kPathnameOptions, "([^\/]+?)" becomes a SegmentWildcard and "(.*)" a
  // FullWildcard, each with an empty value.
  if (regexp_value == segment_wildcard_regexp_) {
    type = PartType::SegmentWildcard;
    regexp_value.clear();
  } else if (regexp_value == kFullWildcardRegexpValue) {
    type = PartType::FullWildcard;
    regexp_value.clear();
  }
  // 13-15. Unnamed groups are numbered.
  std::string name;
  if (name_token != nullptr) {
    name = name_token->value;
  } else if (regexp_or_wildcard_token != nullptr) {
    // Only groups that have a regexp or wildcard but no name take a number.
    name = std::to_string(next_numeric_name_++);
  }
  // 16.
  if (is_duplicate_name(name)) {
    // For example ":a/:a" fails here on the second part.
    return std::unexpected(ParseError{"duplicate group name \"" + name + "\""});
  }
  // 17-18.
  auto encoded_prefix = encode_(prefix);
  if (!encoded_prefix) return std::unexpected(encoded_prefix.error());
  auto encoded_suffix = encode_(suffix);
  if (!encoded_suffix) return std::unexpected(encoded_suffix.error());
  // 19-20.
  parts_.push_back({type, std::move(regexp_value), modifier, std::move(name),
                    std::move(*encoded_prefix), std::move(*encoded_suffix)});
  return {};
}

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string, step 4 onwards.
std::expected<std::vector<Part>, ParseError> PatternParser::run() {
  // 4.
  while (index_ < tokens_.size()) {
    // 4.1-4.3.
    const Token* char_token = try_consume(TokenType::Char);
    const Token* name_token = try_consume(TokenType::Name);
    const Token* regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
    // 4.4. A name or regexp, with the character before it as a possible prefix.
    if (name_token != nullptr || regexp_or_wildcard_token != nullptr) {
      std::string prefix;
      if (char_token != nullptr) prefix = char_token->value;
      // A preceding character stays the part's prefix only if it equals the options' prefix;
      // otherwise it joins the pending text. With kPathnameOptions, "/:id" gives a part with
      // prefix "/", while "a:id" gives a fixed-text part "a" and then a part with no prefix. With
      // a zero options prefix every such character goes to pending.
      if (!prefix.empty() && prefix != delimiter_text(options_.prefix)) {
        pending_fixed_value_ += prefix;
        prefix.clear();
      }
      // The pending text must become its own part before this one, so parts stay in input order.
      if (auto added = maybe_add_part_from_pending_fixed_value(); !added) {
        return std::unexpected(added.error());
      }
      const Token* modifier_token = try_consume_modifier();
      if (auto added =
              add_part(std::move(prefix), name_token, regexp_or_wildcard_token, {}, modifier_token);
          !added) {
        return std::unexpected(added.error());
      }
      continue;
    }
    // 4.5-4.7. Plain or escaped text.
    const Token* fixed_token = char_token;
    if (fixed_token == nullptr) fixed_token = try_consume(TokenType::EscapedChar);
    if (fixed_token != nullptr) {
      // Text is not encoded yet; it waits in pending_fixed_value_ so neighbouring text is encoded
      // together.
      pending_fixed_value_ += fixed_token->value;
      continue;
    }
    // 4.8-4.9. A "{ ... }" group.
    if (try_consume(TokenType::Open) != nullptr) {
      // Inside braces, text before the name or regexp becomes the prefix and text after it the
      // suffix, whatever its characters: "{a:id-b}" has prefix "a" and suffix "-b".
      std::string prefix = consume_text();
      name_token = try_consume(TokenType::Name);
      regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
      std::string suffix = consume_text();
      if (auto closed = consume_required(TokenType::Close); !closed) {
        return std::unexpected(closed.error());
      }
      const Token* modifier_token = try_consume_modifier();
      if (auto added = add_part(std::move(prefix), name_token, regexp_or_wildcard_token,
                                std::move(suffix), modifier_token);
          !added) {
        return std::unexpected(added.error());
      }
      continue;
    }
    // 4.10-4.11.
    if (auto added = maybe_add_part_from_pending_fixed_value(); !added) {
      return std::unexpected(added.error());
    }
    if (auto ended = consume_required(TokenType::End); !ended) {
      return std::unexpected(ended.error());
    }
  }
  // 5.
  return std::move(parts_);
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
std::expected<std::vector<Part>, ParseError> parse_pattern_string(std::string_view input,
                                                                  const PatternOptions& options,
                                                                  const EncodingCallback& encode) {
  // 1-2.
  auto tokens = tokenize(input, TokenizePolicy::Strict);
  // Tokenizing is strict, so a malformed name, regexp or trailing backslash fails here with the
  // tokenizer's message instead of becoming an invalid-char token.
  if (!tokens) return std::unexpected(tokens.error());
  // 3 onwards.
  return PatternParser(std::move(*tokens), options, encode).run();
}

// https://urlpattern.spec.whatwg.org/#generate-a-regular-expression-and-name-list
RegexAndNames generate_regular_expression_and_name_list(const std::vector<Part>& parts,
                                                        const PatternOptions& options) {
  // 1-2.
  RegexAndNames out;
  // The expression is built in place through this reference.
  std::string& result = out.regular_expression;
  result = "^";
  // 3.
  for (const Part& part : parts) {
    const std::string_view modifier = modifier_string(part.modifier);
    // 3.1. Fixed text.
    if (part.type == PartType::FixedText) {
      // Text is escaped so regexp characters in it match literally. With a modifier it is wrapped
      // so the modifier covers all of it: "abc" with Optional becomes "(?:abc)?".
      if (part.modifier == PartModifier::None) {
        result += escape_regexp_string(part.value);
      } else {
        result += "(?:" + escape_regexp_string(part.value) + ")";
        result += modifier;
      }
      continue;
    }
    // 3.2-3.3.
    out.names.push_back(part.name);
    // 3.4-3.6.
    std::string regexp_value = part.value;
    // Wildcards store an empty value, so their regexp is regenerated from the options here.
    if (part.type == PartType::SegmentWildcard) {
      regexp_value = segment_wildcard_regexp(options);
    } else if (part.type == PartType::FullWildcard) {
      regexp_value = kFullWildcardRegexpValue;
    }
    // None and Optional capture one value. ZeroOrMore and OneOrMore need an inner non-capturing
    // group so the capture spans all repetitions.
    const bool single =
        part.modifier == PartModifier::None || part.modifier == PartModifier::Optional;
    // 3.7. No prefix or suffix.
    if (part.prefix.empty() && part.suffix.empty()) {
      if (single) {
        result += "(" + regexp_value + ")";
        result += modifier;
      } else {
        // A Regexp part with value "a" and OneOrMore gives "((?:a)+)".
        result += "((?:" + regexp_value + ")";
        result += modifier;
        result += ")";
      }
      continue;
    }
    const std::string prefix = escape_regexp_string(part.prefix);
    const std::string suffix = escape_regexp_string(part.suffix);
    // 3.8.
    if (single) {
      // For ":id" under kPathnameOptions (prefix "/") this gives "(?:\/([^\/]+?))". The whole list
      // then gives "^(?:\/([^\/]+?))$" with the names ["id"].
      result += "(?:" + prefix + "(" + regexp_value + ")" + suffix + ")";
      result += modifier;
      continue;
    }
    // 3.9-3.12. Repeated with a prefix or suffix: the separators repeat between the values.
    result += "(?:" + prefix + "((?:" + regexp_value + ")(?:" + suffix + prefix +
              "(?:" + regexp_value + "))*)" + suffix + ")";
    // The repeated form already requires at least one value, so for ZeroOrMore the whole prefixed
    // group becomes optional. "/:id+" gives "(?:\/((?:[^\/]+?)(?:\/(?:[^\/]+?))*))", and "/:id*"
    // gives the same with "?" after it.
    if (part.modifier == PartModifier::ZeroOrMore) result += "?";
  }
  // 4-5.
  result += "$";
  return out;
}

// https://urlpattern.spec.whatwg.org/#generate-a-pattern-string
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options) {
  // 1.
  std::string result;
  // Empty when options.prefix is 0, so then any non-empty part prefix counts as differing and
  // forces braces.
  const std::string options_prefix = delimiter_text(options.prefix);
  // 2-3.
  for (std::size_t index = 0; index < parts.size(); ++index) {
    // 3.1-3.3.
    const Part& part = parts[index];
    const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
    const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
    // 3.4. Fixed text.
    if (part.type == PartType::FixedText) {
      if (part.modifier == PartModifier::None) {
        result += escape_pattern_string(part.value);
      } else {
        result += "{" + escape_pattern_string(part.value) + "}";
        result += modifier_string(part.modifier);
      }
      continue;
    }
    // 3.5.
    const bool custom_name = !starts_with_ascii_digit(part.name);
    // 3.6.
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options_prefix);
    // 3.7. A following name or text that could run into this name needs the braces.
    if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard &&
        part.modifier == PartModifier::None && next != nullptr && next->prefix.empty() &&
        next->suffix.empty()) {
      // Braces keep a name from absorbing what follows. A name ":foo" before fixed text "bar" is
      // written "{:foo}bar", since ":foobar" would read as one name. Before a numbered part it is
      // also braced, since that part's "(...)" would otherwise attach to foo.
      if (next->type == PartType::FixedText) {
        if (!next->value.empty()) {
          // Only the first code point of the following text matters. utf8_decode_one needs a
          // non-empty string, which is why emptiness is checked first.
          const char32_t first = utf8_decode_one(next->value, 0).value;
          needs_grouping = is_valid_name_code_point(first, false);
        }
      } else {
        needs_grouping = starts_with_ascii_digit(next->name);
      }
    }
    // 3.8. Text ending in the prefix code point before a part without a prefix.
    if (!needs_grouping && part.prefix.empty() && previous != nullptr &&
        previous->type == PartType::FixedText && !previous->value.empty() &&
        !options_prefix.empty() && previous->value.back() == options.prefix) {
      // Fixed text ending in the prefix character, followed by a part without a prefix, gets
      // braces so re-parsing does not take that character as the prefix. The parts "/" and ":id"
      // with no prefix give "/{:id}".
      needs_grouping = true;
    }
    // 3.10-3.11.
    if (needs_grouping) result += "{";
    result += escape_pattern_string(part.prefix);
    // 3.12.
    if (custom_name) result += ":" + part.name;
    // 3.13-3.15.
    if (part.type == PartType::Regexp) {
      // A Regexp part's value is written back unescaped inside parentheses, as the tokenizer read
      // it.
      result += "(" + part.value + ")";
    } else if (part.type == PartType::SegmentWildcard && !custom_name) {
      // A numbered segment wildcard has no name to imply its regexp, so the regexp is spelled out.
      result += "(" + segment_wildcard_regexp(options) + ")";
    } else if (part.type == PartType::FullWildcard) {
      // A bare "*" is used only where it cannot be read as a modifier of the preceding part. A
      // regexp part "(a)" followed by an unnamed full wildcard gives "(a)(.*)", because "(a)*"
      // would read as a repeated "(a)".
      if (!custom_name &&
          (previous == nullptr || previous->type == PartType::FixedText ||
           previous->modifier != PartModifier::None || needs_grouping || !part.prefix.empty())) {
        result += "*";
      } else {
        result += "(";
        result += kFullWildcardRegexpValue;
        result += ")";
      }
    }
    // 3.16. A suffix that could be read as part of the name gets a backslash.
    if (part.type == PartType::SegmentWildcard && custom_name && !part.suffix.empty() &&
        is_valid_name_code_point(utf8_decode_one(part.suffix, 0).value, false)) {
      // For example, a named segment wildcard with suffix "x", already braced because of the
      // suffix, is written "{:id\x}" so the x is not read as part of the name.
      result += "\\";
    }
    // 3.17-3.19.
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    // The modifier goes after the closing brace so it applies to the whole group.
    result += modifier_string(part.modifier);
  }
  // 4.
  return result;
}

// https://urlpattern.spec.whatwg.org/#escape-a-pattern-string
std::string escape_pattern_string(std::string_view input) {
  std::string result;
  for (const char c : input) {
    // Works byte by byte: every escaped character is ASCII and UTF-8 continuation bytes never are,
    // so multi-byte characters pass through unchanged. "a+b" becomes "a\+b".
    if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) result += '\\';
    result += c;
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#escape-a-regexp-string
std::string escape_regexp_string(std::string_view input) {
  std::string result;
  for (const char c : input) {
    // Same byte-wise approach with the regexp set, which includes "/": "a/b.c" becomes "a\/b\.c".
    if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos) result += '\\';
    result += c;
  }
  return result;
}

}  // namespace shell::web
