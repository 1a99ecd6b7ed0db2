import QtQuick
import Velari.Shell
import Velari.Storage
import Velari.Share

// The Weibo composer: the text with the event's picture and the counter beside it, the friends.
Rectangle {
    id: view
    required property SinaSharePostController controller
    color: Theme.color("ColorGray_243_Key")

    Image {
        id: panel
        x: 8; y: 8; width: 304; height: 150
        source: "image://skin/ImageBGPostLargeKey"
        ComposerTextArea {
            x: 2; y: 2; width: 220; height: 144
            controller: view.controller
            focus: true
        }
        VELImageView {
            objectName: "imageView"
            x: 228; y: 8; width: 70; height: 70
            placeholder: "image://skin/ImageHolderKey"
            imageUrl: view.controller.imageUrl
        }
        ComposerCounter {
            x: 228; y: 128; width: 70; height: 16
            controller: view.controller
        }
    }
    InvitationStrip {
        y: panel.y + panel.height + 6
        view: view.controller.invitationFriendsView
    }
}
