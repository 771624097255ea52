/*
 * Maps each WarningKind to its stable text name and back, and lists every kind. Two constant
 * tables hold the data: kNames pairs kinds with names for both lookups, and kKinds, in enum order,
 * backs AllWarningKinds. Both lookups scan kNames from the start, so the first matching entry
 * decides the result.
 */
#include "model/warnings.h"

#include <iterator>

namespace percorso {

namespace {

struct KindName {
  WarningKind kind;
  std::string_view name;
};

// Names are lower-case words joined by hyphens. Each name must be unique, since FindWarning
// returns the first entry that matches the text a user types.
constexpr KindName kNames[] = {
    {WarningKind::kUnknownRow, "unknown-row"},
    {WarningKind::kNotANumber, "not-a-number"},
    {WarningKind::kSplitNumber, "split-number"},
    {WarningKind::kRowSpansLines, "row-spans-lines"},
    {WarningKind::kPositionNotRising, "position-not-rising"},
    {WarningKind::kRoundedPosition, "rounded-position"},
    {WarningKind::kRoundedSpeed, "rounded-speed"},
    {WarningKind::kCurveDropped, "curve-dropped"},
    {WarningKind::kValueWraps, "value-wraps"},
    {WarningKind::kAfterEnd, "after-end"},
    {WarningKind::kHeaderIsRow, "header-is-row"},
    {WarningKind::kCommentAsKeyword, "comment-as-keyword"},
    {WarningKind::kMisplacedRow, "misplaced-row"},
    {WarningKind::kUnknownHeader, "unknown-header"},
    {WarningKind::kEmptyText, "empty-text"},
    {WarningKind::kCellCollisionRisk, "cell-collision-risk"},
    {WarningKind::kCommentComma, "comment-comma"},
    {WarningKind::kMissingComma, "missing-comma"},
    {WarningKind::kPastLineEnd, "past-line-end"},
    {WarningKind::kReversedSpan, "reversed-span"},
    {WarningKind::kImpossibleTime, "impossible-time"},
    {WarningKind::kSlowdownAboveLimit, "slowdown-above-limit"},
    {WarningKind::kZeroSpeedLimit, "zero-speed-limit"},
    {WarningKind::kSlowdownWarningShort, "slowdown-warning-short"},
    {WarningKind::kTimetableTooTight, "timetable-too-tight"},
    {WarningKind::kQuoteSpansLines, "quote-spans-lines"},
    {WarningKind::kTextAfterQuote, "text-after-quote"},
    {WarningKind::kControlCharacter, "control-character"},
    {WarningKind::kChainageCleared, "chainage-cleared"},
    {WarningKind::kMixedEncoding, "mixed-encoding"},
    {WarningKind::kImplausibleSpeed, "implausible-speed"},
    {WarningKind::kZeroSpeedSlowdown, "zero-speed-slowdown"},
    {WarningKind::kSlowdownWithoutLength, "slowdown-without-length"},
    {WarningKind::kOverlappingSlowdowns, "overlapping-slowdowns"},
    {WarningKind::kLineLengthShort, "line-length-short"},
};

// Kept in the enum's order, since AllWarningKinds promises that order to its callers.
constexpr WarningKind kKinds[] = {
    WarningKind::kUnknownRow,
    WarningKind::kNotANumber,
    WarningKind::kSplitNumber,
    WarningKind::kRowSpansLines,
    WarningKind::kPositionNotRising,
    WarningKind::kRoundedPosition,
    WarningKind::kRoundedSpeed,
    WarningKind::kCurveDropped,
    WarningKind::kValueWraps,
    WarningKind::kAfterEnd,
    WarningKind::kHeaderIsRow,
    WarningKind::kCommentAsKeyword,
    WarningKind::kMisplacedRow,
    WarningKind::kUnknownHeader,
    WarningKind::kEmptyText,
    WarningKind::kCellCollisionRisk,
    WarningKind::kCommentComma,
    WarningKind::kMissingComma,
    WarningKind::kPastLineEnd,
    WarningKind::kReversedSpan,
    WarningKind::kImpossibleTime,
    WarningKind::kSlowdownAboveLimit,
    WarningKind::kZeroSpeedLimit,
    WarningKind::kSlowdownWarningShort,
    WarningKind::kTimetableTooTight,
    WarningKind::kQuoteSpansLines,
    WarningKind::kTextAfterQuote,
    WarningKind::kControlCharacter,
    WarningKind::kChainageCleared,
    WarningKind::kMixedEncoding,
    WarningKind::kImplausibleSpeed,
    WarningKind::kZeroSpeedSlowdown,
    WarningKind::kSlowdownWithoutLength,
    WarningKind::kOverlappingSlowdowns,
    WarningKind::kLineLengthShort,
};

// Stops the build when a kind is added to one table and not the other, since the counts would then
// differ.
static_assert(std::size(kNames) == std::size(kKinds));

}  // namespace

// The span refers to the static array, so it stays valid for the whole run of the program.
std::span<const WarningKind> AllWarningKinds() { return kKinds; }

// A kind missing from kNames gets the generic "warning" rather than an empty name.
std::string_view WarningName(WarningKind kind) {
  for (const KindName& k : kNames)
    if (k.kind == kind) return k.name;
  return "warning";
}

// The match is exact and case-sensitive, so "Unknown-Row" finds nothing.
std::optional<WarningKind> FindWarning(std::string_view name) {
  for (const KindName& k : kNames)
    if (k.name == name) return k.kind;
  return std::nullopt;
}

}  // namespace percorso
