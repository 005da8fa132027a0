// A program of the platform in C++: it registers in STATUS, counts its runs
// in a databank, hands an entry to another program through that program's
// interface file, and unregisters.
#include <veq/program.h>

#include <iostream>
#include <string>

int main() {
  const std::string name = "Example C++";
  try {
    veq::Program program;  // drives folder: $VEQ_DRIVES or the default
    veq::Registry registry = program.registry();
    registry.RegisterApplication(name);

    veq::Store store = program.store();
    const std::string counter = "C:\\ExampleCounter";
    const std::string key = name + " runs";
    const int runs = veq::Store::NumberAfterLetters(store.Query(counter, key));
    store.Set(counter, key, std::to_string(runs + 1));

    program.interface_files().WriteEntry(
        "C:\\ExampleInbox",
        name + " ran " + std::to_string(runs + 1) + " times");
    std::cout << name << " ran " << runs + 1 << " times (libveq "
              << veq::Version() << ", STATUS " << registry.StatusDatabank()
              << ")\n";

    registry.UnregisterApplication(name);
    return 0;
  } catch (const veq::Error& error) {
    std::cerr << "example: " << error.what() << "\n";
    return 1;
  }
}
