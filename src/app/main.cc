// The entry of korvan-world: builds the host platform, the databank store and
// the game window, runs the window's Load and then its events.
//
//   korvan-world                     opens the window
//   korvan-world --screenshot FILE   loads, writes a PNG of the window to
//                                    FILE, closes (as the player would) and
//                                    exits; for machines without a display
//
// Qt's own options (-platform, -style, -geometry ...) work as in any Qt
// program. Any other argument, as a launcher or desktop may pass, is named
// on standard error and ignored: the window opens all the same.
#include <QApplication>
#include <QPixmap>
#include <QStyleFactory>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "app/close_on_signals.h"
#include "app/qt_interaction.h"
#include "app/temporary_folder.h"
#include "databank/store.h"
#include "files/file_access.h"
#include "game/registry_hooks.h"
#include "game/window.h"
#include "platform/host_platform.h"
#include "status/registry.h"

namespace {

struct Options {
  std::optional<QString> screenshot;
  std::string ignored;  // the arguments not understood, as given
};

// Reads the arguments Qt left: its own options are gone from argv by then.
Options ReadOptions(int argc, char** argv) {
  Options options;
  for (int n = 1; n < argc; ++n) {
    if (std::strcmp(argv[n], "--screenshot") == 0 && n + 1 < argc) {
      options.screenshot = QString::fromLocal8Bit(argv[++n]);
    } else {
      options.ignored += std::string(options.ignored.empty() ? "" : " ") +
                         "\"" + argv[n] + "\"";
    }
  }
  return options;
}

// True when a style is asked for on the command line, which then wins over
// the window's own.
bool StyleAsked(int argc, char** argv) {
  for (int n = 1; n < argc; ++n) {
    if (std::strncmp(argv[n], "-style", 6) == 0 ||
        std::strncmp(argv[n], "--style", 7) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool style_asked = StyleAsked(argc, argv);
  QApplication application(argc, argv);
  // Desktops match the window to its desktop entry, and so to its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("korvan-world"));
  Options options = ReadOptions(argc, argv);
  if (!options.ignored.empty()) {
    std::cerr << "korvan-world: ignored the arguments " << options.ignored
              << " (it knows --screenshot FILE.png and Qt's own options)\n";
  }
  const std::optional<QString>& screenshot = options.screenshot;
  if (!style_asked) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  }

  try {
    platform::HostPlatform host;
    app::DefaultTemporaryFolder(host);
    app::QtInteraction interaction;
    host.SetInteraction(&interaction);
    databank::Store store(host);
    files::FileAccess file_access(host, store);
    status::Registry registry(host, store, file_access);
    game::RegistryHooks hooks(registry);
    game::Window window(host, store, hooks);
    interaction.SetOwner(&window);
    app::CloseOnSignals close_on_signals(&window);
    QObject::connect(&window, &game::Window::Unloaded, &application,
                     [&interaction] {
                       // A databank wait under way ends now, not at its
                       // bound: the program is ending.
                       interaction.WindowClosed();
                       QCoreApplication::exit(0);
                     });

    window.Load();
    if (screenshot) {
      bool written = window.grab().save(*screenshot, "PNG");
      window.close();
      host.SetInteraction(nullptr);
      if (!written) {
        std::cerr << "korvan-world: cannot write " << screenshot->toStdString()
                  << "\n";
        return 1;
      }
      std::cout << screenshot->toStdString() << "\n";
      return 0;
    }
    int status = window.unloaded() ? 0 : QApplication::exec();
    host.SetInteraction(nullptr);
    return status;
  } catch (const std::exception& error) {
    std::cerr << "korvan-world: " << error.what() << "\n";
    return 1;
  }
}
