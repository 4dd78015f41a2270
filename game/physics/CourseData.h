#pragma once
// The course data lines of the numbered levels, shipped in the read-only data folder: level n
// is line (n - 1) mod 100 (from 0) of "course_{k}.txt" with k = (n - 1) div 100. The data
// manager's GetCourseDataString is this function.
#include <string>
#include <string_view>

namespace kelvo {

// The file name holding level `holeNumber` ("course_0.txt" for levels 1-100); "" for n < 1.
std::string CourseDataFileName(int holeNumber);

// The line of level `holeNumber` from the files in `dataFolder` (a folder path, or a URL when
// it contains "://", fetched at once and waited for). "" when the level number is below 1,
// the file cannot be read or it has too few lines. Lines end with LF, CR LF or CR.
std::string ReadCourseDataString(int holeNumber, std::string_view dataFolder);

// The same from the shipped content folder (engine::Folders::Get().content).
std::string GetCourseDataString(int holeNumber);

// The world scenery index of a numbered level: ((n - 1) div 20) mod 10.
int CourseWorldIndex(int holeNumber);

}  // namespace kelvo
