/*
 * Passes the button press straight to the inherited reward request.
 */
#include "screens/NotEnoughMoneyWindow.h"

void NotEnoughtMoneyWindow::ButtonGetMoney() { RequestReward(); }
