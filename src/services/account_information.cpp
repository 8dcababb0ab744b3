/*
 * Defines the one process-wide Account, starting with the header's unset values.
 */
#include "services/account_information.h"

AccountInformation Account;
