import QtQuick
import Velari.Advertising

// An ordinary start-up advertisement: the picture over the screen, the action button, the flag.
Rectangle {
    id: view
    required property VELCommercialViewController controller
    color: controller.backgroundColor

    Item {
        x: view.controller.imageFrame.x
        y: view.controller.imageFrame.y
        width: view.controller.imageFrame.width
        height: view.controller.imageFrame.height
        clip: true
        Image {
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            source: view.controller.imageSource
        }
    }
    ActionButton { controller: view.controller }
    Image {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        source: view.controller.flagImage
    }
}
