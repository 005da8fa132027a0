// The operations of every hosted module. Each module registers its
// operations and variables in a file of its own (store_operations.cc, ...).
#ifndef KORVAN_VEQ_MODULE_OPERATIONS_H_
#define KORVAN_VEQ_MODULE_OPERATIONS_H_

#include "veq/operation_table.h"

namespace veq {

// Databank store: ResolveDatabankPath ... WriteDatabankLog; NoCaching,
// NoWriteCaching, DatabankTempDir, RunPath, DatabankLogOn.
void AddStoreOperations(OperationTable& table);
// Databank record operations: NextFreeSerial ... FreeDatabankName.
void AddRecordOperations(OperationTable& table);
// File module's logs and paths: WriteLogLine ... StartFileLog; TempDir,
// FileLogOn.
void AddFileOperations(OperationTable& table);
// File module's interface files: WriteEntry ... TrimLineBreaks.
void AddInterfaceFileOperations(OperationTable& table);
// IO: StartConsoleLog ... SendControlCommand; OutboxName, ConsoleLogOn,
// CurrentSource.
void AddConsoleOperations(OperationTable& table);
// STATUS: LocateStatusDatabank ... EnsureRunning; StatusDatabank,
// StatusLogging.
void AddStatusOperations(OperationTable& table);

// The table of every module veq hosts, in the order --help lists them.
OperationTable AllOperations();

}  // namespace veq

#endif  // KORVAN_VEQ_MODULE_OPERATIONS_H_
