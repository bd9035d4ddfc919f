/*
 * Turns text into a JSON tree while limiting its nesting, and describes values for logs. ParseJson
 * hands the text to Parse, which runs the library's event parser over a BoundedBuilder. The
 * builder counts open objects and arrays and passes each accepted event on to the library's own
 * tree builder. The outcome comes back as one of three cases, which ParseJson turns into a value
 * or a reason.
 */
#include "platform/engine/json.h"

namespace engine {

namespace {

// The library's tree builder, with a bound on how deep objects and arrays may nest: the parse
// stops at the first opening that goes beyond it.
template <class J>
class BoundedBuilder {
 public:
  using number_integer_t = typename J::number_integer_t;
  using number_unsigned_t = typename J::number_unsigned_t;
  using number_float_t = typename J::number_float_t;
  using string_t = typename J::string_t;
  using binary_t = typename J::binary_t;

  // The false turns off the tree builder's exceptions: a syntax error is recorded and shows up in
  // errored() instead.
  BoundedBuilder(J& root, int maxDepth) : dom_(root, false), maxDepth_(maxDepth) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
  bool string(string_t& v) { return dom_.string(v); }
  bool binary(binary_t& v) { return dom_.binary(v); }
  bool key(string_t& v) { return dom_.key(v); }
  // Open has to come first: when it refuses, the level is never built, and the false returned here
  // stops the parser.
  bool start_object(std::size_t n) { return Open() && dom_.start_object(n); }
  bool start_array(std::size_t n) { return Open() && dom_.start_array(n); }
  // Closing gives the level back, so siblings do not add up: [[],[]] reaches depth 2, not 3.
  bool end_object() { --depth_; return dom_.end_object(); }
  bool end_array() { --depth_; return dom_.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
    return dom_.parse_error(position, token, e);
  }

  bool tooDeep() const { return tooDeep_; }
  bool errored() const { return dom_.is_errored(); }

 private:
  // With a limit of 128, the 128th nested opening passes and the 129th sets tooDeep_.
  bool Open() {
    if (++depth_ <= maxDepth_) return true;
    tooDeep_ = true;
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<J> dom_;
  int maxDepth_;
  int depth_ = 0;
  bool tooDeep_ = false;
};

std::string Count(std::size_t n, const char* noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

enum class Outcome { Parsed, NotJson, TooDeep };

template <class J>
Outcome Parse(std::string_view text, J& out) {
  // The library's reader takes a NUL byte for the end of the text, so "{}\0 more" would pass
  // as "{}"; JSON text never holds a raw NUL.
  if (text.find('\0') != std::string_view::npos) return Outcome::NotJson;
  BoundedBuilder<J> builder(out, kMaxJsonDepth);
  bool done = false;
  try {
    done = J::sax_parse(text, &builder);
  } catch (const nlohmann::json::exception&) {
    done = false;  // input the library refuses outright (invalid UTF-8 in a number, ...)
  }
  // Checked before done, because a parse stopped for depth also reports failure and would
  // otherwise pass for bad JSON.
  if (builder.tooDeep()) return Outcome::TooDeep;
  if (!done || builder.errored()) return Outcome::NotJson;
  return Outcome::Parsed;
}

}  // namespace

// On success *why is left untouched, so callers should go by the returned value and not by the
// text.
template <class J>
J ParseJson(std::string_view text, std::string* why) {
  J value;
  const Outcome outcome = Parse(text, value);
  if (outcome == Outcome::Parsed) return value;
  if (why != nullptr)
    *why = outcome == Outcome::TooDeep ? "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"
                                       : "not JSON";
  // Discarded rather than null, since the text "null" is valid JSON and parses to a null value.
  return J(J::value_t::discarded);
}

template <class J>
std::string JsonShape(const J& value) {
  switch (value.type()) {
    case J::value_t::object: return "an object of " + Count(value.size(), "member");
    case J::value_t::array: return "an array of " + Count(value.size(), "element");
    case J::value_t::string:
      // Counts UTF-8 bytes, not characters; the reference avoids copying the string just to
      // measure it.
      return "a string of " + Count(value.template get_ref<const std::string&>().size(), "byte");
    case J::value_t::boolean: return value.template get<bool>() ? "true" : "false";
    case J::value_t::number_integer:
    case J::value_t::number_unsigned:
    case J::value_t::number_float: return "a number";
    case J::value_t::binary: return "binary data";
    case J::value_t::null: return "null";
    case J::value_t::discarded: return "nothing";
  }
  return "nothing";
}

// The templates are defined in this source file, so these two JSON types are the ones other files
// can link against; a further type needs its own lines here and in the header.
template nlohmann::json ParseJson<nlohmann::json>(std::string_view, std::string*);
template nlohmann::ordered_json ParseJson<nlohmann::ordered_json>(std::string_view, std::string*);
template std::string JsonShape<nlohmann::json>(const nlohmann::json&);
template std::string JsonShape<nlohmann::ordered_json>(const nlohmann::ordered_json&);

}  // namespace engine
