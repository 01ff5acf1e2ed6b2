// A mail message to compose: recipients, subject, body and optional attachments. No attachments
// (absent) and an empty attachment list are different values. `org` and `original` can be changed on a
// copy; the message fields are fixed.
//
// Thread safety: a value type.
#pragma once

#include "Ivrendale/Export.h"
#include "Ivrendale/MailAttachment.h"
#include "Ivrendale/MailBody.h"
#include "Tessaline/Destination.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ivrendale {

class IVRENDALE_EXPORT Mail : public tessaline::Destination {
public:
    Mail(std::vector<std::string> recipients, std::string subject, MailBody messageBody,
         std::optional<std::vector<MailAttachment>> attachments, std::optional<tessaline::Org> org,
         tessaline::AnyDestination original)
        : org_(std::move(org)),
          original_(std::move(original)),
          recipients_(std::move(recipients)),
          subject_(std::move(subject)),
          messageBody_(std::move(messageBody)),
          attachments_(std::move(attachments)) {}

    const std::optional<tessaline::Org>& org() const override { return org_; }
    void setOrg(std::optional<tessaline::Org> org) { org_ = std::move(org); }
    const tessaline::AnyDestination& original() const override { return original_; }
    void setOriginal(tessaline::AnyDestination original) { original_ = std::move(original); }
    // The addresses.
    const std::vector<std::string>& recipients() const { return recipients_; }
    const std::string& subject() const { return subject_; }
    const MailBody& messageBody() const { return messageBody_; }
    const std::optional<std::vector<MailAttachment>>& attachments() const { return attachments_; }

    std::shared_ptr<const tessaline::Destination> clone() const override { return std::make_shared<const Mail>(*this); }

private:
    std::optional<tessaline::Org> org_;
    tessaline::AnyDestination original_;
    std::vector<std::string> recipients_;
    std::string subject_;
    MailBody messageBody_;
    std::optional<std::vector<MailAttachment>> attachments_;
};

}  // namespace ivrendale
