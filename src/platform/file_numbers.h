// File numbers: the lowest whole number from 1 that no open file holds.
#ifndef KORVAN_PLATFORM_FILE_NUMBERS_H_
#define KORVAN_PLATFORM_FILE_NUMBERS_H_

#include <vector>

namespace platform {

// Hands out the numbers that log lines show for the files an operation has
// open. A module holds a FileNumber for as long as it treats a file as open.
class FileNumbers {
 public:
  // Takes the lowest free number.
  int Take() {
    std::size_t index = 0;
    while (index < taken_.size() && taken_[index]) ++index;
    if (index == taken_.size()) taken_.push_back(false);
    taken_[index] = true;
    return static_cast<int>(index) + 1;
  }
  void Release(int number) {
    if (number >= 1 && static_cast<std::size_t>(number) <= taken_.size()) {
      taken_[number - 1] = false;
    }
  }

 private:
  // Whether number n (from 1) is held, at index n - 1; a handful at most.
  std::vector<bool> taken_;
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
