#pragma once

// How far apart the face printer's prints lie, for its scale: prints of length 1,
// Euclidean distance; the same person mostly within 0.86, other people mostly
// beyond 0.99. The README gives the measurements behind each number.
namespace PrintDistances {

// The limit before the user's own far prints say how far they drift, and the
// range the adaptive limit keeps to: at least the distance within which nine in
// ten of the user's own prints lie, below the nearest tenth of other people.
inline constexpr float startLimit = 0.95f;
inline constexpr float lowestLimit = 0.85f;
inline constexpr float highestLimit = 0.98f;
// With three or more other people to compare with, a print nearer the user than
// anyone else by this margin is the user's, unless it lies beyond `farthestYou`.
inline constexpr float otherMargin = 0.92f;
inline constexpr float farthestYou = 1.05f;
// Closer than this to one of the user's latest prints, a print adds nothing: it
// lies below the least change a face moving between frames makes.
inline constexpr float nearDuplicate = 0.10f;
// Prints of a desk-size face (or of a face taken for the user by its place)
// beyond this many limits rule it out as the user; a print of the user beyond
// `learnedUpTo` limits and nearer someone else is not learned.
inline constexpr float ruledOutBeyond = 1.3f;
inline constexpr float learnedUpTo = 1.6f;
// A newcomer checked as the user coming back, while the profile knows fewer
// than three other people: recognised within the first, someone else beyond the second.
inline constexpr float probationYou = 0.97f;
inline constexpr float probationOther = 1.05f;

}  // namespace PrintDistances
