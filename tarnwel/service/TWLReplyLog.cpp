/*
 * Writes a reply's code and description to the current service context's log, or nowhere without a
 * context.
 */
#include "tarnwel/service/TWLReplyLog.h"

#include "tarnwel/service/ServiceContext.h"

namespace tarnwel {

void twlLogReply(const std::string& respCode, const std::string& respDesc) {
  if (ServiceContext::exists()) ServiceContext::current().log("respCode :" + respCode + ",respDesc:" + respDesc);
}

}  // namespace tarnwel
