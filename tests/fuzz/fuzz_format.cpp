// FormatText on formats made from the input. The harness reads each format
// itself to learn which arguments its conversions take, supplies them from
// the rest of the input, and sizes the destination from the widest output
// each conversion may give; a guard region behind it must stay untouched.
// The same call made twice must give the same bytes.
//
// Input: the format, a 0 byte, then the bytes the arguments and the
// destination's existing text are drawn from.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "textutil/format.h"

namespace {

// Conversions after this many argument-taking ones are turned into text, so
// the calls below cover every combination of argument types.
constexpr size_t kMaxArgs = 4;
const size_t kGuard = 64;
const char kMarker = static_cast<char>(0xA5);

enum class ArgType { Int, Unsigned, Unsigned64, Double, Text };

struct Arg {
  ArgType type;
  int i = 0;
  unsigned u = 0;
  uint64_t t = 0;
  double f = 0.0;
  const char* s = nullptr;
};

class Pool {
 public:
  Pool(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint64_t Bytes(int n) {
    uint64_t v = 0;
    for (int k = 0; k < n; ++k) v |= static_cast<uint64_t>(Byte()) << (8 * k);
    return v;
  }
  std::string Text(size_t maxLength) {
    std::string s;
    const size_t n = Byte() % (maxLength + 1);
    for (size_t k = 0; k < n && pos_ < size_; ++k) {
      const char c = static_cast<char>(Byte());
      if (c != '\0') s += c;
    }
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads up to two digits at format[pos]; pos moves past them.
int Width(const std::string& format, size_t& pos) {
  int w = 0;
  for (int k = 0; k < 2 && pos < format.size() && IsDigit(format[pos]); ++k) {
    w = w * 10 + (format[pos++] - '0');
  }
  return w;
}

bool SkipSign(const std::string& format, size_t& pos) {
  if (pos < format.size() && (format[pos] == '+' || format[pos] == '-')) {
    ++pos;
    return true;
  }
  return false;
}

struct Plan {
  std::vector<ArgType> args;
  size_t outputBound = 0;  // bytes, before the NUL
};

// Walks the format as the dialect reads it; format is edited in place when
// it names more arguments than kMaxArgs. textBound bounds 's'/'S' output.
Plan PlanFormat(std::string& format, size_t textBound) {
  Plan plan;
  size_t pos = 0;
  while (pos < format.size()) {
    if (format[pos] != '%') {
      ++pos;
      ++plan.outputBound;
      continue;
    }
    if (pos + 1 >= format.size()) break;
    char letter = format[pos + 1];
    size_t next = pos + 2;
    if (letter == 'l') {
      if (next >= format.size()) break;
      letter = format[next++];
      if (std::strchr("dDoOuUxX", letter) == nullptr) {
        pos = next;
        continue;
      }
    }
    const bool wide = letter >= 'A' && letter <= 'Z';
    const char lower = static_cast<char>(letter | 0x20);
    ArgType type = ArgType::Int;
    size_t bound = 0;
    bool takesArg = true;
    if (letter == 'c') {
      bound = 1;
    } else if (letter == 'r' || letter == '%') {
      takesArg = false;
      bound = letter == '%' ? 1 : 0;
    } else if (std::strchr("dDuUzZxXoOtT", letter) != nullptr) {
      SkipSign(format, next);
      const int w = Width(format, next);
      type = lower == 'd' ? ArgType::Int : lower == 't' ? ArgType::Unsigned64 : ArgType::Unsigned;
      bound = w > 0 ? w : 21;
      if (w > 0 && lower == 'd') bound = w;
      if (wide) bound *= 2;
    } else if (letter == 'f' || letter == 'F') {
      SkipSign(format, next);
      const int w = Width(format, next);
      int fraction = 0;
      if (next < format.size() && format[next] == '.') {
        ++next;
        fraction = Width(format, next);
      }
      type = ArgType::Double;
      bound = static_cast<size_t>(w + 1 + fraction) * (wide ? 2 : 1);
    } else if (letter == 's' || letter == 'S') {
      const int w = Width(format, next);
      type = ArgType::Text;
      bound = static_cast<size_t>(w > 0 ? w : textBound) * (wide ? 2 : 1);
    } else {
      takesArg = false;  // unknown letter: consumed, nothing written
    }
    if (takesArg && plan.args.size() == kMaxArgs) {
      format[pos] = '#';  // now plain text
      continue;
    }
    if (takesArg) plan.args.push_back(type);
    plan.outputBound += bound;
    pos = next;
  }
  return plan;
}

template <typename... A>
void Call(char* dest, const char* format, const Arg* args, size_t count, A... a) {
  if constexpr (sizeof...(A) < kMaxArgs) {
    if (count > 0) {
      switch (args->type) {
        case ArgType::Int:
          return Call(dest, format, args + 1, count - 1, a..., args->i);
        case ArgType::Unsigned:
          return Call(dest, format, args + 1, count - 1, a..., args->u);
        case ArgType::Unsigned64:
          return Call(dest, format, args + 1, count - 1, a..., args->t);
        case ArgType::Double:
          return Call(dest, format, args + 1, count - 1, a..., args->f);
        case ArgType::Text:
          return Call(dest, format, args + 1, count - 1, a..., args->s);
      }
    }
  }
  FormatText(dest, format, a...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const char* split = static_cast<const char*>(std::memchr(bytes, '\0', size));
  std::string format(bytes, split ? split - bytes : size);
  Pool pool(split ? data + (split - bytes) + 1 : data + size,
            split ? size - (split - bytes) - 1 : 0);

  const size_t kTextMax = 300;
  const Plan plan = PlanFormat(format, kTextMax);

  std::vector<std::string> texts;
  texts.reserve(kMaxArgs);
  std::vector<Arg> args;
  for (ArgType type : plan.args) {
    Arg arg;
    arg.type = type;
    switch (type) {
      case ArgType::Int: arg.i = static_cast<int>(pool.Bytes(4)); break;
      case ArgType::Unsigned: arg.u = static_cast<unsigned>(pool.Bytes(4)); break;
      case ArgType::Unsigned64: arg.t = pool.Bytes(8); break;
      case ArgType::Double: {
        const uint64_t bits = pool.Bytes(8);
        std::memcpy(&arg.f, &bits, sizeof bits);
        break;
      }
      case ArgType::Text:
        texts.push_back(pool.Text(kTextMax));
        arg.s = texts.back().c_str();
        break;
    }
    args.push_back(arg);
  }

  // The destination's existing text, which 'r' moves past.
  const std::string existing = pool.Text(31);
  const size_t room = existing.size() + plan.outputBound + 1;

  std::vector<char> outputs[2];
  for (auto& dest : outputs) {
    dest.assign(room + kGuard, kMarker);
    std::memset(dest.data(), 0, room);
    std::memcpy(dest.data(), existing.data(), existing.size());
    Call(dest.data(), format.c_str(), args.data(), args.size());
    for (size_t i = room; i < dest.size(); ++i) {
      FUZZ_CHECK(dest[i] == kMarker, "write past the %zu bytes the format allows, at +%zu", room,
                 i);
    }
  }
  FUZZ_CHECK(outputs[0] == outputs[1], "two equal calls gave different output");
  if (format.find('%') == std::string::npos) {
    FUZZ_CHECK(std::strcmp(outputs[0].data(), format.c_str()) == 0, "plain text changed");
  }
  return 0;
}
