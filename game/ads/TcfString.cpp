/*
 * Packs a consent record into a run of bits and writes it as text. The fields are put one after
 * another with no separators, so their order and widths are the format itself: a changed width
 * shifts everything behind it. Vendor sets are built as separate bit runs first, because their two
 * possible encodings have to be measured before one is chosen. Only the finished run is turned
 * into characters.
 */
#include "game/ads/TcfString.h"

#include <vector>

namespace kelvo {
namespace {

class BitWriter {
 public:
  // Highest bit first; bits of the value above the given width are dropped without notice.
  void Put(uint64_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) bits_.push_back(((value >> i) & 1) != 0);
  }
  void PutBool(bool b) { bits_.push_back(b); }
  // "EN" becomes 4 and 13, six bits each. Lower case counts as upper case, and a missing or
  // non-letter character is written as 'A', so the field keeps its 12 bits.
  void PutLetters(const std::string& two) {
    for (size_t i = 0; i < 2; ++i) {
      const char c = i < two.size() ? two[i] : 'A';
      Put(static_cast<uint64_t>((c >= 'A' && c <= 'Z' ? c : c >= 'a' && c <= 'z' ? c - 32 : 'A') - 'A'), 6);
    }
  }
  // Bit 1 comes first. Numbers in the set outside 1 to bits are ignored.
  void PutFlags(const std::set<int>& on, int bits) {
    for (int n = 1; n <= bits; ++n) PutBool(on.count(n) != 0);
  }
  void Append(const BitWriter& other) { bits_.insert(bits_.end(), other.bits_.begin(), other.bits_.end()); }
  size_t size() const { return bits_.size(); }

  // base64url without padding; the last group is filled with zero bits.
  std::string Base64Url() const {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    for (size_t i = 0; i < bits_.size(); i += 6) {
      int v = 0;
      for (size_t j = 0; j < 6; ++j) v = (v << 1) | (i + j < bits_.size() && bits_[i + j] ? 1 : 0);
      out.push_back(kAlphabet[v]);
    }
    return out;
  }

 private:
  std::vector<bool> bits_;
};

// A vendor section: max vendor id, then whichever of bit field and ranges is shorter.
BitWriter VendorSection(const std::set<int>& vendors) {
  const int maxId = vendors.empty() ? 0 : *vendors.rbegin();
  BitWriter field;
  field.PutFlags(vendors, maxId);
  std::vector<std::pair<int, int>> ranges;
  for (int v : vendors) {
    // The set is sorted, so a neighbouring id can only extend the last range: {1, 2, 3, 7} gives
    // 1-3 and 7-7.
    if (!ranges.empty() && ranges.back().second + 1 == v) {
      ranges.back().second = v;
    } else {
      ranges.emplace_back(v, v);
    }
  }
  BitWriter range;
  range.Put(ranges.size(), 12);
  for (auto [a, b] : ranges) {
    range.PutBool(a != b);
    range.Put(static_cast<uint64_t>(a), 16);
    if (a != b) range.Put(static_cast<uint64_t>(b), 16);
  }
  BitWriter out;
  out.Put(static_cast<uint64_t>(maxId), 16);
  // Vendor 755 alone takes 755 bits as a field but 12 + 1 + 16 = 29 as a range, so ranges win. An
  // empty set has a field of 0 bits and uses that. With ids up to 65535 the 12-bit count cannot
  // overflow here: 4096 ranges need over 69000 bits, more than the longest field.
  const bool useRanges = range.size() < field.size();
  out.PutBool(useRanges);
  out.Append(useRanges ? range : field);
  return out;
}

}  // namespace

std::string EncodeTcfCoreSegment(const TcfCoreSegment& c) {
  BitWriter w;
  w.Put(2, 6);
  w.Put(static_cast<uint64_t>(c.createdDeciseconds), 36);
  w.Put(static_cast<uint64_t>(c.updatedDeciseconds), 36);
  w.Put(static_cast<uint64_t>(c.cmpId), 12);
  w.Put(static_cast<uint64_t>(c.cmpVersion), 12);
  w.Put(static_cast<uint64_t>(c.consentScreen), 6);
  w.PutLetters(c.consentLanguage);
  w.Put(static_cast<uint64_t>(c.vendorListVersion), 12);
  w.Put(static_cast<uint64_t>(c.policyVersion), 6);
  w.PutBool(c.isServiceSpecific);
  w.PutBool(c.useNonStandardTexts);
  w.PutFlags(c.specialFeatureOptIns, 12);
  w.PutFlags(c.purposeConsents, 24);
  w.PutFlags(c.purposeLegitimateInterests, 24);
  w.PutBool(c.purposeOneTreatment);
  w.PutLetters(c.publisherCountryCode);
  w.Append(VendorSection(c.vendorConsents));
  w.Append(VendorSection(c.vendorLegitimateInterests));
  w.Put(0, 12);  // no publisher restrictions
  return w.Base64Url();
}

}  // namespace kelvo
