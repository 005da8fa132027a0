/** @file
 * The status registry: the STATUS databank that every program of the
 * platform shares to say that it runs, where it lives and when it started,
 * and the starting of programs that must run.
 *
 * Where STATUS lies comes from the locator's "STATUS" entry (recorded in
 * the temporary folder when missing). Each program keeps the keys
 * "<name> running" (its state), its path, date and time, and any
 * additional information "<name> <item>".
 */
#ifndef VEQ_REGISTRY_H_
#define VEQ_REGISTRY_H_

#include <cstdint>
#include <string>

#include "veq/export.h"

namespace veq {

namespace detail {
struct Modules;
}  // namespace detail

/** A handle on the status registry of a Program (Program::registry()).
 * Errors are thrown as veq::Error. */
class VEQ_EXPORT Registry {
 public:
  /** Records `app` as running, with the date, the time and the program's
   * path, and reads the state back until it holds; throws Error kNoAnswer
   * when it never does (after about five seconds). */
  void RegisterApplication(const std::string& app);
  /** Records `app` as no longer running; its other keys stay. */
  void UnregisterApplication(const std::string& app);
  /** True when `app`'s running state reads "YES" (case-blind). */
  bool IsRunning(const std::string& app) const;
  /** True when a path is recorded for `app`. */
  bool IsInstalled(const std::string& app) const;
  /** Writes the additional information `item` of `app`. */
  void SetAdditionalInformation(const std::string& app, const std::string& item,
                                const std::string& value);
  /** The additional information `item` of `app`, or "". */
  std::string GetAdditionalInformation(const std::string& app,
                                       const std::string& item) const;
  /** The path recorded for `app`; empty when none. */
  std::string GetRunPath(const std::string& app) const;
  /** The date `app` last registered, as recorded; empty when none. */
  std::string GetRunDate(const std::string& app) const;
  /** The time of day `app` last registered, as recorded; empty when
   * none. */
  std::string GetRunTime(const std::string& app) const;
  /** This computer's address as STATUS records it. */
  std::string GetLocalID() const;
  /** The platform's pulse in milliseconds: how often a running program
   * renews its running state (1000 when STATUS holds none). */
  std::int32_t GetPulse();
  /** Starts the program recorded for `app` (no shell, no arguments) with
   * a show-window code (4: normal size without the focus, 6: minimised)
   * and returns at once. Throws Error kFile when nothing runnable is
   * recorded. */
  void RunApplication(const std::string& app, std::int32_t show_code);
  /** Starts `app` when it is installed and not running, and waits until it
   * has registered; throws Error kNoAnswer when it has not after 30 s. */
  void EnsureRunning(const std::string& app, std::int32_t show_code);
  /** The path of the STATUS databank (settled at the first operation). */
  std::string StatusDatabank() const;
  /** Starts "STATUS.log" afresh and logs every registry operation. */
  void StartStatusLog(bool keep_previous);

 private:
  friend class Program;
  explicit Registry(detail::Modules* modules) noexcept : modules_(modules) {}
  detail::Modules* modules_;
};

}  // namespace veq

#endif  // VEQ_REGISTRY_H_
