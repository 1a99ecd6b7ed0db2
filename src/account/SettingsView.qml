import QtQuick
import Velari.Shell
import Velari.Account

// The settings table in its four groups over the patterned background, the logout button and
// the version under it.
Item {
    id: view
    required property SettingsController controller

    // Drawn for the whole screen, as tall as it is.
    Image {
        anchors.fill: parent
        source: "image://skin/ImageBGSettingsKey"
    }

    Column {
        id: table
        objectName: "settingsTable"
        x: 10; y: 0
        width: parent.width - 20
        enabled: view.controller.tableEnabled
        Repeater {
            model: view.controller.sections
            Item {
                id: group
                required property var modelData
                required property int index
                width: table.width
                height: 10 + rows.height
                Rectangle {
                    y: 10
                    width: parent.width
                    height: rows.height
                    radius: 6
                    border.color: Theme.color("ColorGray_238_key")
                    Column {
                        id: rows
                        width: parent.width
                        Repeater {
                            model: group.modelData
                            Item {
                                id: row
                                required property var modelData
                                required property int index
                                objectName: "settingsRow" + group.index + "_" + index
                                width: rows.width
                                height: 40
                                Rectangle {
                                    anchors.fill: parent
                                    anchors.margins: 1
                                    radius: 6
                                    visible: press.pressed && row.modelData.selectable
                                    color: Theme.color("ColorGray_238_key")
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    x: 10; width: 68
                                    anchors.verticalCenter: parent.verticalCenter
                                    elide: Text.ElideRight
                                    text: row.modelData.caption
                                    color: Theme.color("ColorGray_51_Key")
                                    font: Theme.font("FontNormalBoldKey")
                                }
                                SkinImage {
                                    visible: row.modelData.separator
                                    key: "ImageBGSettingsSeparatorKey"
                                    x: 80
                                    height: 39
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    x: 95; y: 13
                                    width: Math.min(200, parent.width - x - 10)
                                    height: 14
                                    elide: Text.ElideRight
                                    text: row.modelData.value
                                    color: Theme.color("ColorGray_51_Key")
                                    font: Theme.font("FontNormalKey")
                                }
                                SkinImage {
                                    visible: row.modelData.warning
                                    key: "ImageNotiErrorSettingsKey"
                                    x: 230
                                    anchors.verticalCenter: parent.verticalCenter
                                    anchors.verticalCenterOffset: 2
                                }
                                Rectangle {
                                    objectName: "badge"
                                    visible: row.modelData.badge !== ""
                                    x: 220; y: 10; width: 50; height: 20
                                    radius: 2
                                    color: row.modelData.badgeBackgroundKey !== "" ? Theme.color(row.modelData.badgeBackgroundKey) : "transparent"
                                    Text {
                                        textFormat: Text.PlainText
                                        anchors.centerIn: parent
                                        text: row.modelData.badge
                                        color: row.modelData.badgeColorKey !== "" ? Theme.color(row.modelData.badgeColorKey) : "black"
                                        font: Theme.font("FontSmallKey")
                                    }
                                }
                                SkinImage {
                                    visible: row.modelData.disclosure
                                    key: "ImageArrowGreyKey"
                                    anchors.right: parent.right
                                    anchors.rightMargin: 10
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Rectangle {
                                    visible: row.index > 0
                                    width: parent.width; height: 1
                                    color: Theme.color("ColorGray_238_key")
                                }
                                MouseArea {
                                    id: press
                                    anchors.fill: parent
                                    onClicked: view.controller.selectRow(group.index, row.index)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    BorderImage {
        id: logout
        objectName: "logoutButton"
        width: 120
        height: Theme.imageSize("ImageBGSettingsButtonKey").height
        x: (parent.width - width) / 2
        y: parent.height - height - 70
        source: "image://skin/ImageBGSettingsButtonKey"
        border.left: 4; border.right: 4
        opacity: logoutPress.pressed ? 0.7 : 1
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: view.controller.logoutTitle
            color: Theme.color("ColorBlackKey")
            font: Theme.font("FontNormalBoldKey")
        }
        MouseArea {
            id: logoutPress
            anchors.fill: parent
            onClicked: view.controller.logout()
        }
    }

    Text {
        objectName: "versionLabel"
        textFormat: Text.PlainText
        width: 120; height: 40
        x: (parent.width - width) / 2
        y: parent.height - logout.height - 30
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: view.controller.versionText
        color: Theme.color("ColorGray_34_Key")
        font: Theme.font("FontNormalBoldKey")
    }
}
