#!/bin/sh
# Prepares the installed API_TARV_QORIN service for the replacement of its program: stops it and
# disables it. The installer registers and enables it again afterwards.
# TARV_SYSTEMCTL, when set, names the systemctl program to run (for tests and packaging).
set -e
systemctl=${TARV_SYSTEMCTL:-systemctl}
"$systemctl" stop API_TARV_QORIN.service
"$systemctl" disable API_TARV_QORIN.service
