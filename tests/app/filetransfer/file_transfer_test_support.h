/*
 * A File Transfer model over a host that hands out a settable draft and records the requests
 * it is asked to start, for the tests of the model, the form's rules and the form.
 */
#pragma once

#include "app/filetransfer/file_transfer_model.h"

#include <memory>
#include <vector>

namespace app_test {

inline kit::ConnectionProfile transferProfile(std::string host = "files.example")
{
    return kit::ConnectionProfile("files", kit::ConnectionKind::ssh, std::move(host), std::nullopt, "ana", "",
                                  9600);
}

struct TransferHost {
    kit::ConnectionProfile draft = transferProfile();
    std::vector<kit::FileTransferRequest> started;

    std::unique_ptr<app::FileTransferModel> makeModel()
    {
        return std::make_unique<app::FileTransferModel>(app::FileTransferModel::Host{
            .draft = [this] { return draft; },
            .startTransfer = [this](const kit::FileTransferRequest &request) { started.push_back(request); },
        });
    }
};

} // namespace app_test
