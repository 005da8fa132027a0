// File numbers: the lowest whole number from 1 that no open file holds.
#ifndef KORVAN_PLATFORM_FILE_NUMBERS_H_
#define KORVAN_PLATFORM_FILE_NUMBERS_H_

#include <set>

namespace platform {

// Hands out the numbers that log lines show for the files an operation has
// open. A module holds a FileNumber for as long as it treats a file as open.
class FileNumbers {
 public:
  // Takes the lowest free number.
  int Take() {
    int number = 1;
    while (taken_.count(number) != 0) ++number;
    taken_.insert(number);
    return number;
  }
  void Release(int number) { taken_.erase(number); }

 private:
  std::set<int> taken_;
};

// Holds one number from construction until Close() or destruction.
class FileNumber {
 public:
  explicit FileNumber(FileNumbers& numbers)
      : numbers_(&numbers), number_(numbers.Take()) {}
  FileNumber(const FileNumber&) = delete;
  FileNumber& operator=(const FileNumber&) = delete;
  ~FileNumber() { Close(); }

  int number() const { return number_; }
  void Close() {
    if (numbers_ != nullptr) numbers_->Release(number_);
    numbers_ = nullptr;
  }

 private:
  FileNumbers* numbers_;
  int number_;
};

}  // namespace platform

#endif  // KORVAN_PLATFORM_FILE_NUMBERS_H_
