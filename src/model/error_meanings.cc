/*
 * Maps each error number a compile can end with to the stage that sets it, whether it carries a
 * position, and a one-line meaning. The entries sit in one constant array sorted by rising number.
 * ErrorMeanings exposes that array whole, and FindMeaning searches it by binary search.
 * DescribeErrorState builds on FindMeaning to turn a final ErrorState into one line of text,
 * showing the position only for numbers marked as carrying one.
 */
#include "model/error_meanings.h"

#include <algorithm>
#include <iterator>

namespace percorso {

namespace {

// Must stay sorted by rising numero with no number twice, because FindMeaning's lower_bound relies
// on that order. Gaps such as 14 and 23 simply find nothing. The boolean in each entry is
// has_posizione, which decides whether DescribeErrorState prints the position.
constexpr ErrorMeaning kMeanings[] = {
    {1, ErrorSource::kLoader, false, "the line is longer than 1000000 m"},
    {2, ErrorSource::kLoader, false, "a chainage reference starts or ends off a multiple of 50 m"},
    {3, ErrorSource::kLoader, false, "the signal repetition starts off a multiple of 50 m"},
    {4, ErrorSource::kLoader, false, "the signal repetition ends off a multiple of 50 m"},
    {5, ErrorSource::kLoader, false, "the signal repetition gives neither 4 nor 9 codes"},
    {6, ErrorSource::kLoader, true, "an indicator board stands on a cell that is already taken"},
    {7, ErrorSource::kLoader, true, "an abbattimento point stands on a cell that is already taken"},
    {8, ErrorSource::kLoader, true, "a station stands off a multiple of 50 m"},
    {9, ErrorSource::kLoader, true, "a station zone's length is not a multiple of 100 m"},
    {10, ErrorSource::kLoader, false, "stations and indicator boards need more than 78 slots"},
    {11, ErrorSource::kPass, true,
     "no free cell before a signal ahead of a slowdown warning for its protection point"},
    {12, ErrorSource::kPass, true, "no free cell for a protection point before a slowdown start"},
    {13, ErrorSource::kPass, true,
     "no free cell for a protection point inside a slowdown or before the signal after it"},
    {15, ErrorSource::kLoader, true, "a row's position lies beyond the end of the grid"},
    {16, ErrorSource::kWriter, true, "a signal stands on a cell that is already taken"},
    {17, ErrorSource::kWriter, true, "a slowdown's warning cell is already taken"},
    {18, ErrorSource::kWriter, true, "a slowdown's start cell is already taken"},
    {19, ErrorSource::kWriter, true, "a slowdown's end cell is already taken"},
    {20, ErrorSource::kWriter, true, "one of a slowdown's four approach cells is already taken"},
    {21, ErrorSource::kWriter, true,
     "a pair of speed boards stands on a cell that is already taken"},
    {22, ErrorSource::kLoader, true,
     "a station zone starts less than 350 m after the previous station's zone ends"},
    {24, ErrorSource::kLoader, false, "a station zone ends within the first 100 m of the line"},
    {25, ErrorSource::kLoader, false,
     "the texts could not be loaded (a text missing or unreadable, a row cut "
     "short, a number out of range, no line length, or a text that could not be deleted)"},
    {101, ErrorSource::kLoader, false, "the line description text does not exist"},
    {102, ErrorSource::kLoader, false, "the line description has no [generale] section"},
    {103, ErrorSource::kLoader, false,
     "a curve row names no curvature class 1 to 6, or the plan passes 1000000 points"},
    {104, ErrorSource::kLoader, false,
     "rows stand before the [generale] header (or the train data has none) and would not be "
     "read"},
    {105, ErrorSource::kLoader, false, "a quoted field is never closed"},
    {1250, ErrorSource::kOutput, false,
     "a reserved place (slot 85 valore1 or cell 1 dato1) is already in use"},
    {1251, ErrorSource::kOutput, false,
     "a reserved place (slot 85 orario or cell 1 dato2) is already in use"},
};

}  // namespace

// Exposes the whole table, in rising order, without copying. The span points into the static
// array, so it stays valid for the whole run.
std::span<const ErrorMeaning> ErrorMeanings() { return kMeanings; }

// Binary search for an exact number. lower_bound gives the first entry not below numero; for 14
// that is entry 15, which fails the equality test, so the result is nullptr, as it is for 0 or any
// number past 1251.
const ErrorMeaning* FindMeaning(int32_t numero) {
  auto it = std::lower_bound(std::begin(kMeanings), std::end(kMeanings), numero,
                             [](const ErrorMeaning& m, int32_t n) { return m.numero < n; });
  return it != std::end(kMeanings) && it->numero == numero ? &*it : nullptr;
}

// Returns an empty string for numero 0, the no-error state. Otherwise, numero 16 at posizione
// 10200 gives "error 16 at 10200 m: a signal stands on a cell that is already taken". An unknown
// number takes the form without a position.
std::string DescribeErrorState(const ErrorState& errore) {
  if (errore.numero == 0) return {};
  std::string line = "error " + std::to_string(errore.numero);
  // Numbers recorded without a position leave the position of an earlier failure (or
  // 0) behind, which would mislead: only numbers that carry one show it.
  const ErrorMeaning* m = FindMeaning(errore.numero);
  if (m != nullptr && m->has_posizione) {
    line += " at " + std::to_string(errore.posizione) + " m";
  }
  line += ": ";
  // Numbers missing from the table get a fixed text in place of a meaning, so the line never ends
  // bare after the colon.
  line += m != nullptr ? m->meaning : "an error no stage of this build sets";
  return line;
}

}  // namespace percorso
