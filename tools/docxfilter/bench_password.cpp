// `docxfilter bench password [-n N]`: EncryptPassword (one iterated SHA-512 hash of 100,001
// digests), and VerifyPassword refusing a password against protection texts of Word's kind
// (no legacy hash, so both the legacy-text hash and the raw password's hash are computed):
// at spin count 100000, and at each algorithm's cap and one above it. Best of N runs (5
// unless -n N) except at the caps, which run once.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_read.h"
#include "commands.h"

namespace docxtool {

namespace {

struct Algorithm {
  const char* name;
  int sid;
  int hashSize;
  const char* provider;
  int providerType;
  unsigned cap;  // the filter's spin-count cap for it (parts/protection_hash.cpp)
};
constexpr Algorithm kAlgorithms[] = {
    {"MD2", 1, 16, "rsaFull", 1, 1'000'000},      {"MD4", 2, 16, "rsaFull", 1, 10'000'000},
    {"MD5", 3, 16, "rsaFull", 1, 10'000'000},     {"SHA-1", 4, 20, "rsaFull", 1, 10'000'000},
    {"SHA-256", 12, 32, "rsaAES", 24, 10'000'000}, {"SHA-384", 13, 48, "rsaAES", 24, 10'000'000},
    {"SHA-512", 14, 64, "rsaAES", 24, 10'000'000},
};

std::u16string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::u16string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t v = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A protection text as the import makes one of a Word document: hash and salt of random
// bytes (no password opens it), no legacy hash.
std::u16string WordText(const Algorithm& a, unsigned spin, std::mt19937& random) {
  std::vector<uint8_t> hash(static_cast<size_t>(a.hashSize)), salt(16);
  for (uint8_t& b : hash) b = static_cast<uint8_t>(random());
  for (uint8_t& b : salt) b = static_cast<uint8_t>(random());
  return u"__QX_PERM__;__QX_WML_Begin__;readOnly;0;1;" + Widen(a.name) + u";" + Base64(hash) + u";" + Base64(salt) +
         u";" + Widen(std::to_string(spin)) + u";" + Widen(a.provider) + u";hash;typeAny;" +
         Widen(std::to_string(a.sid)) + u";;;;;;" + Widen(std::to_string(a.providerType)) + u";" +
         Widen(std::to_string(0x8000 | a.sid)) + u";;;__QX_WML_End__;";
}

}  // namespace

int BenchPassword(Args args) {
  static const char* kUsage = "bench password [-n N]";
  std::vector<char*> rest;
  int repeat = 5;
  int exitCode = kExitOk;
  if (!TakeRepeat(args, rest, repeat, kUsage, exitCode)) return exitCode;
  if (!rest.empty()) return UsageError("bench password takes no files", kUsage);
  std::mt19937 random(20240611);
  bool refusedEverything = true;

  const double encrypt = Best(repeat, [] {
    const QxHandle block = EncryptPassword(u"a password");
    if (block) HostGlobalFree(block);
  });
  std::printf("EncryptPassword                        %9.1f ms   (SHA-512, 100,001 digests)\n", encrypt * 1e3);
  const std::u16string normal = WordText(kAlgorithms[6], 100000, random);
  const double verify = Best(repeat, [&] { refusedEverything &= VerifyPassword(u"wrong", normal.c_str()) == 0; });
  std::printf("VerifyPassword, failing, spin 100000   %9.1f ms   (SHA-512, two iterated hashes)\n", verify * 1e3);
  for (const Algorithm& a : kAlgorithms) {
    const std::u16string atCap = WordText(a, a.cap, random);
    const std::u16string above = WordText(a, a.cap + 1, random);
    const double capSeconds = Best(1, [&] { refusedEverything &= VerifyPassword(u"wrong", atCap.c_str()) == 0; });
    const double aboveSeconds = Best(repeat, [&] { refusedEverything &= VerifyPassword(u"wrong", above.c_str()) == 0; });
    std::printf("VerifyPassword, failing, %-7s at its cap %10u: %8.3f s, one above: %.3f ms\n", a.name, a.cap,
                capSeconds, aboveSeconds * 1e3);
  }
  if (!refusedEverything) return Fail(9, "a wrong password verified");
  return kExitOk;
}

}  // namespace docxtool
