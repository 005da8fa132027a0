// Collects the operations of every hosted module into one table.
#include "veq/module_operations.h"

namespace veq {

OperationTable AllOperations() {
  OperationTable table;
  AddStoreOperations(table);
  AddRecordOperations(table);
  AddFileOperations(table);
  AddInterfaceFileOperations(table);
  AddConsoleOperations(table);
  AddStatusOperations(table);
  return table;
}

}  // namespace veq
