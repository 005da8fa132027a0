// A program of the platform in C++: it registers in STATUS, counts its runs
// in a databank, hands an entry to another program through that program's
// interface file, and unregisters.
#include <veq/program.h>

#include <iostream>
#include <string>

int main() {
  const std::string name = "Example C++";
  try {
    veq::Program program;  // folders: docs/sdk.md, "Where your files go"
    veq::Registry registry = program.registry();
    registry.RegisterApplication(name);

    // The count is read and written under the databank's lock, so two
    // copies that run at once lose no run.
    int runs = 0;
    program.store().Update(
        "C:\\ExampleCounter", [&](veq::Store::Values& values) {
          const std::string key = name + " runs";
          runs = veq::Store::NumberAfterLetters(values.Query(key)) + 1;
          values.Set(key, std::to_string(runs));
        });

    program.interface_files().WriteEntry(
        "C:\\ExampleInbox", name + " ran " + std::to_string(runs) + " times");
    std::cout << name << " ran " << runs << " times (libveq " << veq::Version()
              << ", STATUS " << registry.StatusDatabank() << ")\n";

    registry.UnregisterApplication(name);
    return 0;
  } catch (const veq::Error& error) {
    std::cerr << "example: " << error.what() << "\n";
    return 1;
  }
}
